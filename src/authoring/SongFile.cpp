#include "authoring/SongFile.h"

#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/io/Files.h"

using namespace zuv;

Result<std::shared_ptr<AudioClip>> SongFile::Open(const std::string& path) {
    Result<std::vector<uint8_t>> bytes = Files::ReadBytes(path);
    if (!bytes) return bytes.error();
    Result<std::shared_ptr<AudioClip>> clip = AudioClip::FromOgg(std::move(*bytes), path, true);
    if (clip) return clip;
    // The decoder names the clip itself; the file is named once, first.
    std::string why = clip.error().message;
    if (const std::string named = "audio clip " + path + ": "; why.starts_with(named))
        why.erase(0, named.size());
    return Error{path + " cannot be opened as a song (the game plays Ogg Vorbis): " + why};
}
