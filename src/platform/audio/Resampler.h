// Converts one playing sound from its clip's rate (and its source's pitch) to the mixer's rate,
// through libsamplerate's band-limited sinc converter: flat to 19 kHz from 44.1 kHz, images more
// than 90 dB down. One per voice that needs it. Made and dropped on the main thread; Read runs in
// the mixer and neither allocates nor waits. The sound comes in through a pull callback, so the
// converter takes exactly what it needs and nothing is read twice.
#pragma once

#include <memory>

struct SRC_STATE_tag;

namespace zuv {

class Resampler {
public:
    // Fills `stereo` with up to `frames` interleaved frames of the sound, from where the last call
    // stopped; returns how many (0: the sound is over).
    using Pull = int (*)(void* user, float* stereo, int frames);

    // Null, with the reason in the log, when libsamplerate cannot make a converter.
    static std::unique_ptr<Resampler> Create(Pull pull, void* user);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Forgets the sound so far: the next Read starts a new one.
    void Reset();
    // `frames` output frames at `ratio` output frames per input frame; fewer only at the sound's
    // end. A ratio that changes between calls glides, so a pitch change does not click.
    int Read(float* stereo, int frames, double ratio);

    static constexpr int kChunk = 256;  // frames pulled at once

private:
    Resampler() = default;
    static long Feed(void* self, float** data);

    SRC_STATE_tag* state = nullptr;
    Pull pull = nullptr;
    void* user = nullptr;
    bool ended = false;
    float chunk[2 * kChunk] = {};
};

}  // namespace zuv
