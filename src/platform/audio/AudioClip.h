// A sound the game can play: a short effect decoded once into memory, or a song kept as Ogg bytes
// and decoded while it plays, so a long song costs no more memory than a short one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"

struct OggVorbis_File;

namespace zuv {

class AudioClip {
public:
    // Ogg Vorbis bytes from the app or from a download (untrusted). The whole file is checked page by
    // page (capture pattern, checksums, a complete final page marked end-of-stream) and its headers
    // are read, so a corrupt or truncated file is an error here and never reaches the mixer.
    // stream = false decodes everything now (effects); true keeps the bytes and decodes on play (songs).
    static Result<std::shared_ptr<AudioClip>> FromOgg(std::vector<uint8_t> bytes, std::string name,
                                                      bool stream);
    // Raw samples, interleaved, 1 or 2 channels: for tests and generated sounds.
    static std::shared_ptr<AudioClip> FromSamples(std::vector<float> interleaved, int channels, int frequency,
                                                  std::string name);

    const std::string& Name() const { return name; }
    int Channels() const { return channels; }
    int Frequency() const { return frequency; }  // samples per second per channel
    int64_t Frames() const { return frames; }    // samples per channel
    double Length() const { return frequency > 0 ? static_cast<double>(frames) / frequency : 0.0; }
    bool Streamed() const { return streamed; }
    // A gain of the clip's own (linear, 1 for none) on top of the source's volume: it brings an
    // imported song to the catalogue's loudness. Set before the clip is played.
    void SetGain(float linear) { gain = linear; }
    float Gain() const { return gain; }

    // The decoded samples (interleaved), empty for a streamed clip.
    const std::vector<float>& Samples() const { return samples; }
    const std::vector<uint8_t>& OggBytes() const { return ogg; }

private:
    std::string name;
    int channels = 0;
    int frequency = 0;
    int64_t frames = 0;
    bool streamed = false;
    float gain = 1.0f;
    std::vector<float> samples;
    std::vector<uint8_t> ogg;
};

// Decodes a streamed clip from its start, a little at a time; one per playing voice. Opened and freed
// on the main thread; read from the mixer, where it neither allocates in steady state nor seeks.
class AudioStream {
public:
    static Result<std::unique_ptr<AudioStream>> Open(std::shared_ptr<const AudioClip> clip);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Frame `index` (never below one asked for before, minus one) as left/right; false past the end
    // or after a decoding fault, which ends the song early instead of crashing.
    bool Frame(int64_t index, float& left, float& right);

private:
    AudioStream() = default;
    bool Refill(int64_t index);

    static constexpr int kWindow = 4096;  // decoded frames kept around the read position

    std::shared_ptr<const AudioClip> clip;
    OggVorbis_File* file = nullptr;
    size_t cursor = 0;  // read position in the clip's bytes
    std::vector<float> left, right;
    int64_t windowStart = 0;  // clip frame of left[0]
    int windowCount = 0;
    bool ended = false;

    friend struct AudioStreamIo;
};

}  // namespace zuv
