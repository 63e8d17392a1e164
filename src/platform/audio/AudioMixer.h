// Our mixer: sums every registered source into the device's float stereo output. Runs in the sound
// card's callback (or in the headless device's Advance); it never allocates, frees or waits long.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace zuv {

class AudioSource;

class AudioMixer {
public:
    explicit AudioMixer(int frequency = 48000);

    // Interleaved stereo, `frames` frames; overwrites `out`.
    void Mix(float* out, int frames);

    void SetFrequency(int frequency);
    int Frequency() const;
    int64_t FramesMixed() const;  // since construction

private:
    friend class AudioSource;
    void Add(AudioSource* source);
    void Remove(AudioSource* source);

    static constexpr int kMaxSources = 64;
    static constexpr int kBlock = 1024;  // frames mixed per pass

    // Guards the sources and their voices. The main thread holds it only to copy a few fields.
    mutable std::mutex mutex;
    std::array<AudioSource*, kMaxSources> sources{};
    int sourceCount = 0;
    int frequency;
    int64_t framesMixed = 0;
    std::array<float, 2 * kBlock> scratch{};  // one source's output for one block
};

}  // namespace zuv
