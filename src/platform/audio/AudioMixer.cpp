/*
 * Mixes the registered sources into interleaved stereo, block by block, and counts the frames
 * produced. One mutex guards the source list, the frequency and the count, so changes from other
 * threads take effect between Mix calls, not inside one.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cassert>

#include "platform/audio/AudioSource.h"

namespace zuv {

AudioMixer::AudioMixer(int frequency) : frequency(frequency) {}

void AudioMixer::Mix(float* out, int frames) {
    std::lock_guard lock(mutex);
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlock, frames - done);
        float* block = out + 2 * done;
        std::fill(block, block + 2 * n, 0.0f);
        for (int i = 0; i < sourceCount; ++i) sources[i]->MixInto(block, scratch.data(), n, frequency);
        // Hard limit: a loud song under several effects must not wrap around in the device.
        for (int i = 0; i < 2 * n; ++i) block[i] = std::clamp(block[i], -1.0f, 1.0f);
        done += n;
    }
    // Added after the blocks, so a stamp taken just before Mix holds the frames of earlier calls
    // only.
    framesMixed += frames;
}

void AudioMixer::SetFrequency(int value) {
    std::lock_guard lock(mutex);
    frequency = value;
}

int AudioMixer::Frequency() const {
    std::lock_guard lock(mutex);
    return frequency;
}

int64_t AudioMixer::FramesMixed() const {
    std::lock_guard lock(mutex);
    return framesMixed;
}

void AudioMixer::Add(AudioSource* source) {
    std::lock_guard lock(mutex);
    assert(sourceCount < kMaxSources && "AudioMixer: too many audio sources; raise kMaxSources");
    // Without assertions, a source over the limit is left out of the mix.
    if (sourceCount < kMaxSources) sources[sourceCount++] = source;
}

void AudioMixer::Remove(AudioSource* source) {
    std::lock_guard lock(mutex);
    auto end = sources.begin() + sourceCount;
    auto it = std::find(sources.begin(), end, source);
    if (it != end) {
        // Shifts the later sources down, keeping their order.
        std::copy(it + 1, end, it);
        --sourceCount;
    }
}

}  // namespace zuv
