#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/OnsetDetector.h"

namespace {

// Short decaying noise bursts (a hi-hat's kind of attack) every half second, after a quiet first
// quarter second: 120 beats a minute.
std::vector<float> Clicks(int rate, double seconds) {
    std::vector<float> samples(static_cast<size_t>(rate * seconds));
    uint32_t noise = 12345;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (t < 0.25) continue;
        const double since = std::fmod(t - 0.25, 0.5);
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / (1u << 24) * 2 - 1;
        samples[i] = static_cast<float>(0.8 * white * std::exp(-since * 60));
    }
    return samples;
}

struct Found {
    std::vector<double> onsets, beats;
    std::vector<float> strengths;
    double bpm = 0;
};

Found Detect(const std::vector<float>& samples, int rate, size_t block) {
    zuv::OnsetDetector detector(rate, 0.18);
    EXPECT_TRUE(detector.ok());
    for (size_t at = 0; at < samples.size(); at += block)
        detector.Feed(&samples[at], std::min(block, samples.size() - at));
    Found found;
    found.onsets = detector.Finish();
    found.strengths = detector.Strengths();
    found.beats = detector.Beats();
    found.bpm = detector.Bpm();
    return found;
}

}  // namespace

// The blocks a song arrives in never change what is found, at any rate the analysis scales its
// windows for; the clicks are found where they are and the tempo is theirs.
TEST(OnsetDetector, FindsTheSameClicksAndTempoWhateverTheBlocks) {
    for (int rate : {44100, 22050, 11025}) {
        const std::vector<float> samples = Clicks(rate, 12);
        const Found whole = Detect(samples, rate, samples.size());
        ASSERT_GE(whole.onsets.size(), 20u) << rate;
        size_t near = 0;
        for (double t : whole.onsets) {
            const double off = std::fabs(std::fmod(t, 0.5) - 0.25);  // from the nearest click
            if (off < 0.03) ++near;
        }
        EXPECT_GE(near, whole.onsets.size() * 9 / 10) << rate;
        EXPECT_NEAR(whole.bpm, 120, 3) << rate;
        EXPECT_FALSE(whole.beats.empty()) << rate;
        for (size_t block : {1, 100, 255, 256, 257, 4096}) {
            const Found parts = Detect(samples, rate, block);
            EXPECT_EQ(parts.onsets, whole.onsets) << rate << " Hz in blocks of " << block;
            EXPECT_EQ(parts.strengths, whole.strengths) << rate << " Hz in blocks of " << block;
            EXPECT_EQ(parts.beats, whole.beats) << rate << " Hz in blocks of " << block;
            EXPECT_EQ(parts.bpm, whole.bpm) << rate << " Hz in blocks of " << block;
        }
    }
}

TEST(OnsetDetector, AnUnusableRateFindsNothing) {
    zuv::OnsetDetector detector(1000, 0.18);
    EXPECT_FALSE(detector.ok());
    const std::vector<float> samples = Clicks(1000, 5);
    detector.Feed(samples.data(), samples.size());
    EXPECT_TRUE(detector.Finish().empty());
    EXPECT_EQ(detector.Bpm(), 0);
}
