#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cassert>

#include "platform/audio/AudioSource.h"

namespace zuv {

AudioMixer::AudioMixer(int frequency) : frequency(frequency), mixFrequency(frequency) {}

AudioMixer::~AudioMixer() = default;

void AudioMixer::Mix(float* out, int frames) {
    std::lock_guard lock(mutex);
    const double ratio = static_cast<double>(frequency) / mixFrequency;
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlock, frames - done);
        float* block = out + 2 * done;
        if (!converter) {
            MixSources(block, n);
        } else {
            // The converter pulls the mix through PullMix as it needs it; it never runs dry.
            const int made = converter->Read(block, n, ratio);
            std::fill(block + 2 * made, block + 2 * n, 0.0f);
        }
        // A loud song under several effects is brought under the ceiling, not cut at it; after the
        // converter, whose band-limited wave may overshoot a little what it was given.
        Limiter::Process(block, 2 * n);
        done += n;
    }
    framesMixed += frames;
}

void AudioMixer::MixSources(float* block, int frames) {
    std::fill(block, block + 2 * frames, 0.0f);
    // Held, the sources are not asked for sound at all: their positions stand still.
    if (!held)
        for (int i = 0; i < sourceCount; ++i)
            sources[i]->MixInto(block, scratch.data(), frames, mixFrequency);
    ApplyHold(block, frames);
}

int AudioMixer::PullMix(void* user, float* stereo, int frames) {
    auto& mixer = *static_cast<AudioMixer*>(user);
    const int n = std::min(frames, kBlock);
    mixer.MixSources(stereo, n);
    mixer.framesPulled += n;
    return n;
}

void AudioMixer::ApplyHold(float* block, int frames) {
    if (rise >= 1.0f && fall <= 0.0f && !held) {
        lastLeft = block[2 * frames - 2];
        lastRight = block[2 * frames - 1];
        return;
    }
    const auto step = static_cast<float>(1.0 / (kRampSeconds * std::max(1, mixFrequency)));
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
        for (int i = 0; i < sourceCount; ++i) sources[i]->EndEffects();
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

void AudioMixer::SetFrequency(int value, int mixValue) {
    std::unique_ptr<Resampler> made;
    if (mixValue > 0 && mixValue != value) made = Resampler::Create(&AudioMixer::PullMix, this);
    std::unique_ptr<Resampler> old;
    {
        std::lock_guard lock(mutex);
        frequency = value;
        // Without a converter (libsamplerate failed, said in the log) the sources are mixed at
        // the card's rate and converted one by one.
        mixFrequency = made ? mixValue : value;
        old = std::move(converter);
        converter = std::move(made);
        framesPulled = 0;
        mixedAtConverter = framesMixed;
    }
}

int AudioMixer::MixFrequency() const {
    std::lock_guard lock(mutex);
    return mixFrequency;
}

double AudioMixer::AheadSeconds() const {
    std::lock_guard lock(mutex);
    if (!converter) return 0.0;
    return static_cast<double>(framesPulled) / mixFrequency -
           static_cast<double>(framesMixed - mixedAtConverter) / frequency;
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
