// Our mixer: sums every registered source into the device's float stereo output and ends in a
// soft-knee limiter. Runs in the sound card's callback (or in the headless device's Advance); it
// never allocates, frees or waits long.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/audio/Limiter.h"
#include "platform/audio/Resampler.h"

namespace zuv {

class AudioSource;

class AudioMixer {
public:
    explicit AudioMixer(int frequency = 44100);
    ~AudioMixer();

    // Interleaved stereo, `frames` frames; overwrites `out`.
    void Mix(float* out, int frames);

    // Holds the whole sound (the app in the background, an advertisement on the screen): the
    // output falls to silence over kRampSeconds from its last sample and every source stands still
    // where it was; released, the sound rises back over as long and goes on from there. Effects
    // (one-shots of clips held in memory) end at the hold instead: the click that opened an
    // advertisement must not sound when it closes.
    void SetHeld(bool held);
    bool IsHeld() const;
    static constexpr double kRampSeconds = 0.008;

    // `frequency` is the output's (the card's) rate. The sources are mixed at `mixFrequency` (0:
    // the same); where the two differ, one converter takes the whole mix from the one to the other,
    // so that clips at the mixing rate are not converted one by one. Main thread, before the
    // device runs.
    void SetFrequency(int frequency, int mixFrequency = 0);
    int Frequency() const;        // the output's
    int MixFrequency() const;     // the sources'
    int64_t FramesMixed() const;  // output frames since construction
    // How far the sources have been mixed ahead of the output: what the converter holds (0 with
    // none). A song's position minus this is the position at the output.
    double AheadSeconds() const;

private:
    friend class AudioSource;
    void Add(AudioSource* source);
    void Remove(AudioSource* source);
    // The sources and the hold's ramps for `frames` (at most kBlock) at the mixing rate.
    void MixSources(float* block, int frames);
    void ApplyHold(float* block, int frames);
    static int PullMix(void* mixer, float* stereo, int frames);

    static constexpr int kMaxSources = 64;
    static constexpr int kBlock = 1024;  // frames mixed per pass

    // Guards the sources and their voices. The main thread holds it only to copy a few fields.
    mutable std::mutex mutex;
    std::array<AudioSource*, kMaxSources> sources{};
    int sourceCount = 0;
    int frequency;
    int mixFrequency;
    int64_t framesMixed = 0;
    int64_t framesPulled = 0;                 // at the mixing rate, by the converter
    int64_t mixedAtConverter = 0;             // framesMixed when the converter was made
    std::unique_ptr<Resampler> converter;     // null when both rates are one
    std::array<float, 2 * kBlock> scratch{};  // one source's output for one block
    // The hold: `rise` is the gain of the sources (0 while held, back up to 1 after), `fall` how
    // much is left of the last frame before the hold, which fades out in the sources' place.
    bool held = false;
    float rise = 1.0f;
    float fall = 0.0f;
    float lastLeft = 0.0f, lastRight = 0.0f;  // the last frame given to the limiter
    float fallLeft = 0.0f, fallRight = 0.0f;
};

}  // namespace zuv
