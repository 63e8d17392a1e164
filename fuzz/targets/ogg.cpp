// Any bytes as a song: checked, opened as a stream and decoded through to its end (bounded).
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (zuv::Log::SetEcho(false), true);
    (void)quiet;
    std::vector<uint8_t> bytes(data, data + size);
    auto clip = zuv::AudioClip::FromOgg(bytes, "fuzz", true);
    if (!clip) return 0;
    auto stream = zuv::AudioStream::Open(*clip);
    if (!stream) return 0;
    float left = 0, right = 0;
    for (int64_t frame = 0; frame < 2 * 48000 && (*stream)->Frame(frame, left, right); ++frame) {
    }
    auto effect = zuv::AudioClip::FromOgg(std::move(bytes), "fuzz", false);
    return 0;
}
