#include "authoring/SongFile.h"

#include "audio/SongClip.h"
#include "platform/audio/AudioClip.h"

using namespace zuv;

Result<std::shared_ptr<AudioClip>> SongFile::Open(const std::string& path) {
    SongClip::Opened opened = SongClip::Open(path, path);
    if (opened.clip) return opened.clip;
    if (opened.unreadable) return Error{opened.why};
    // The decoder names the clip itself; the file is named once, first.
    std::string why = opened.why;
    if (const std::string named = "audio clip " + path + ": "; why.starts_with(named))
        why.erase(0, named.size());
    return Error{path + " cannot be opened as a song (the game plays Ogg Vorbis): " + why};
}
