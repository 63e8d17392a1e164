// Ogg Vorbis written as the samples come: a song the player imports is encoded block by block
// while it is decoded, and only the compressed bytes are held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace zuv {

class OggWriter {
public:
    // 1 or 2 channels; quality -0.1..1 (0.4 is about 128 kbit/s); the title becomes the TITLE tag.
    static Result<std::unique_ptr<OggWriter>> Start(int channels, int frequency, float quality,
                                                    const std::string& title = {});
    ~OggWriter();
    OggWriter(const OggWriter&) = delete;
    OggWriter& operator=(const OggWriter&) = delete;

    // Interleaved samples in -1..1.
    void Write(const float* interleaved, size_t frames);
    // Ends the stream; the whole file.
    std::vector<uint8_t> Finish();
    size_t BytesSoFar() const { return out.size(); }

private:
    OggWriter() = default;
    struct Vorbis;
    std::unique_ptr<Vorbis> vorbis;
    int channels = 0;
    std::vector<uint8_t> out;
    bool finished = false;
    void Drain();
};

}  // namespace zuv
