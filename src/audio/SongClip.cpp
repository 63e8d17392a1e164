/*
 * Reads the whole file into memory, then has the bytes decoded as Ogg; a failure in either step
 * leaves `clip` null and its message in `why`, and a failed read also sets `unreadable`.
 */
#include "audio/SongClip.h"

#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/io/Files.h"

using namespace zuv;

SongClip::Opened SongClip::Open(const std::string& path, const std::string& name) {
    Opened opened;
    Result<std::vector<uint8_t>> bytes = Files::ReadBytes(path);
    if (!bytes) {
        opened.unreadable = true;
        opened.why = bytes.error().message;
        return opened;
    }
    Result<std::shared_ptr<AudioClip>> clip = AudioClip::FromOgg(std::move(*bytes), name, true);
    if (clip)
        opened.clip = *clip;
    else
        opened.why = clip.error().message;
    return opened;
}
