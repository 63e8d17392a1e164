// Small sounds for the audio tests: sines, ramps whose sample values tell which frame plays, Ogg bytes.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/OggEncoder.h"

namespace audiotest {

inline std::vector<float> Sine(double hz, double seconds, int rate, float amplitude = 1.0f,
                               int channels = 1) {
    const auto frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<float> out(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = v;
    }
    return out;
}

// Sample i is i / frames: the output shows exactly which frame of the clip was played.
inline std::shared_ptr<zuv::AudioClip> Ramp(int frames, int rate) {
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
    return zuv::AudioClip::FromSamples(std::move(samples), 1, rate, "ramp");
}

inline std::shared_ptr<zuv::AudioClip> Constant(float value, int frames, int rate) {
    return zuv::AudioClip::FromSamples(std::vector<float>(static_cast<size_t>(frames), value), 1, rate,
                                       "constant");
}

inline std::vector<uint8_t> SineOgg(double hz, double seconds, int rate, int channels = 2) {
    auto encoded = zuv::OggEncoder::Encode(Sine(hz, seconds, rate, 0.5f, channels), channels, rate, 0.4f);
    return encoded.ok() ? *encoded : std::vector<uint8_t>{};
}

}  // namespace audiotest
