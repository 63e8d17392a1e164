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
        // Held, the sources are not asked for sound at all: their positions stand still.
        if (!held)
            for (int i = 0; i < sourceCount; ++i) sources[i]->MixInto(block, scratch.data(), n, frequency);
        ApplyHold(block, n);
        // A loud song under several effects is brought under the ceiling, not cut at it.
        Limiter::Process(block, 2 * n);
        done += n;
    }
    framesMixed += frames;
}

void AudioMixer::ApplyHold(float* block, int frames) {
    if (rise >= 1.0f && fall <= 0.0f && !held) {
        lastLeft = block[2 * frames - 2];
        lastRight = block[2 * frames - 1];
        return;
    }
    const auto step = static_cast<float>(1.0 / (kRampSeconds * std::max(1, frequency)));
    for (int i = 0; i < frames; ++i) {
        rise = held ? 0.0f : std::min(1.0f, rise + step);
        fall = std::max(0.0f, fall - step);
        block[2 * i] = block[2 * i] * rise + fallLeft * fall;
        block[2 * i + 1] = block[2 * i + 1] * rise + fallRight * fall;
    }
    lastLeft = block[2 * frames - 2];
    lastRight = block[2 * frames - 1];
}

void AudioMixer::SetHeld(bool value) {
    std::lock_guard lock(mutex);
    if (value == held) return;
    held = value;
    if (held) {
        // Whatever was sounding, a fall already under way included, fades from where it stands.
        fallLeft = lastLeft;
        fallRight = lastRight;
        fall = 1.0f;
    }
}

bool AudioMixer::IsHeld() const {
    std::lock_guard lock(mutex);
    return held;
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
    if (sourceCount < kMaxSources) sources[sourceCount++] = source;
}

void AudioMixer::Remove(AudioSource* source) {
    std::lock_guard lock(mutex);
    auto end = sources.begin() + sourceCount;
    auto it = std::find(sources.begin(), end, source);
    if (it != end) {
        std::copy(it + 1, end, it);
        --sourceCount;
    }
}

}  // namespace zuv
