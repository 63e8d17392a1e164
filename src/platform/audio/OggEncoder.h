// Writes Ogg Vorbis: the song synthesizer's output and the test sounds.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Result.h"

namespace zuv {

class OggEncoder {
public:
    // Interleaved samples in -1..1, 1 or 2 channels; quality -0.1..1 (0.4 is about 128 kbit/s).
    // The output depends only on the input: the stream serial number is fixed.
    static Result<std::vector<uint8_t>> Encode(const std::vector<float>& interleaved, int channels,
                                               int frequency, float quality);
};

}  // namespace zuv
