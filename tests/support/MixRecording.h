// What the headless device mixes, kept while the object lives: the player's sound after the
// mixer's holds and its limiter, and what it shows at the edges of each hold of the whole sound.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"

class MixRecording {
public:
    MixRecording() {
        samples.reserve(2 * 44100 * 30);
        zuv::AudioDevice::Record(&samples);
    }
    ~MixRecording() { zuv::AudioDevice::Record(nullptr); }
    MixRecording(const MixRecording&) = delete;
    MixRecording& operator=(const MixRecording&) = delete;

    float Peak() const {
        float peak = 0.0f;
        for (float v : samples) peak = std::max(peak, std::fabs(v));
        return peak;
    }

    // A hold, as the recording shows it: the frame where the sound had fallen to silence and the
    // frame where it came back.
    struct Hold {
        size_t silentFrom = 0, backAt = 0;
    };
    // Runs of silence of at least `minSeconds` with sound on both sides.
    std::vector<Hold> Holds(double minSeconds = 0.2) const {
        const size_t minFrames = static_cast<size_t>(minSeconds * zuv::AudioDevice::Frequency());
        std::vector<Hold> holds;
        const size_t frames = samples.size() / 2;
        size_t run = 0;
        for (size_t i = 0; i < frames; ++i) {
            const bool silent = samples[2 * i] == 0.0f && samples[2 * i + 1] == 0.0f;
            if (silent) {
                ++run;
                continue;
            }
            if (run >= minFrames && i > run) holds.push_back({i - run, i});
            run = 0;
        }
        return holds;
    }

    // The largest step between neighbouring samples of either channel over frames [from, to).
    float LargestStep(size_t from, size_t to) const {
        float largest = 0.0f;
        to = std::min(to, samples.size() / 2);
        for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
            for (size_t c = 0; c < 2; ++c)
                largest = std::max(largest, std::fabs(samples[2 * i + c] - samples[2 * (i - 1) + c]));
        return largest;
    }
    // The steps into a hold (its whole fall) and out of it (the first millisecond of the rise).
    float StepAtHold(const Hold& h) const {
        const auto ramp = static_cast<size_t>(zuv::AudioMixer::kRampSeconds * zuv::AudioDevice::Frequency());
        return LargestStep(h.silentFrom > ramp ? h.silentFrom - ramp : 0, h.silentFrom + 1);
    }
    float StepAtResume(const Hold& h) const {
        const auto ms = static_cast<size_t>(zuv::AudioDevice::Frequency() / 1000);
        return LargestStep(h.backAt, h.backAt + ms);
    }

    std::vector<float> samples;  // interleaved stereo at the device's rate
};
