// The songs as the player hears them: loud as one another, never clipped by the mixer, with the
// bass down and presence for the lead. And the measures that say so, on signals whose answers are
// known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "Loudness.h"
#include "Mastering.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/LoudnessMeter.h"

namespace {

constexpr int kRate = 44100;

std::vector<float> Sine(double hz, double amplitude, double seconds, double phase = 0.0) {
    std::vector<float> stereo(static_cast<size_t>(seconds * kRate) * 2);
    for (size_t i = 0; i < stereo.size() / 2; ++i) {
        const auto v = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate + phase));
        stereo[2 * i] = stereo[2 * i + 1] = v;
    }
    return stereo;
}

}  // namespace

TEST(SongMeasures, LoudnessOfKnownSignals) {
    struct Case {
        const char* what;
        std::vector<float> signal;
        double lufs;
    };
    std::vector<Case> cases;
    // A 1 kHz sine at -20 dBFS in both channels reads -20 LUFS (-23 in one channel); quieter
    // passages below the relative gate do not pull the integrated figure down.
    cases.push_back({"1 kHz at -20 dBFS", Sine(1000.0, 0.1, 5.0), -20.0});
    std::vector<float> gated = Sine(1000.0, 0.1, 5.0);
    const std::vector<float> quiet = Sine(1000.0, 0.001, 5.0);
    gated.insert(gated.end(), quiet.begin(), quiet.end());
    cases.push_back({"with a passage 40 dB down", gated, -20.0});
    cases.push_back({"short effect", Sine(1000.0, 0.1, 0.2), -20.0});
    for (const Case& c : cases)
        EXPECT_NEAR(songsynth::IntegratedLufs(c.signal, kRate), c.lufs, 0.15) << c.what;
    // The K-weighting lifts the highs by about 4 dB and cuts the lows.
    EXPECT_GT(songsynth::IntegratedLufs(Sine(6000.0, 0.1, 3.0), kRate), -20.0 + 3.0);
    EXPECT_LT(songsynth::IntegratedLufs(Sine(30.0, 0.1, 3.0), kRate), -20.0 - 3.0);
}

TEST(SongMeasures, TruePeakFindsThePeakBetweenSamples) {
    // A quarter of the rate, sampled 45 degrees off its crests: every sample is at 0.707, the wave
    // between them at 1.
    const std::vector<float> offCrest = Sine(kRate / 4.0, 0.5, 1.0, std::numbers::pi / 4);
    float samplePeak = 0.0f;
    for (float v : offCrest) samplePeak = std::max(samplePeak, std::fabs(v));
    EXPECT_LT(samplePeak, 0.36f);
    EXPECT_NEAR(songsynth::TruePeakLinear(offCrest), 0.5, 0.03);
    EXPECT_NEAR(songsynth::TruePeakLinear(Sine(1000.0, 0.25, 1.0)), 0.25, 0.005);
}

TEST(SongMeasures, LimiterHoldsTheCeilingAndLeavesTheRestAlone) {
    std::vector<float> signal = Sine(440.0, 0.2, 2.0);
    for (size_t i = 2 * kRate; i < 2 * kRate + 2 * kRate / 10; ++i) signal[i] *= 8.0f;  // a 1.6 peak at 1 s
    std::vector<float> limited = signal;
    const double ceiling = std::pow(10.0, -1.0 / 20.0);
    const double reduction = songsynth::Limit(limited, kRate, ceiling);
    EXPECT_GT(reduction, 4.0);
    EXPECT_LE(songsynth::TruePeakLinear(limited), ceiling * 1.01);
    // Far from the burst (it recovers within about 80 ms) the signal is untouched.
    for (size_t i : {size_t{1000}, size_t{2 * kRate / 2}, size_t{2 * (kRate + kRate / 2)}})
        EXPECT_NEAR(limited[i], signal[i], 1e-3) << "frame " << i / 2;
}

class MasteredSong : public testing::TestWithParam<int> {};

TEST_P(MasteredSong, LoudnessPeakAndBalanceAsDecoded) {
    const std::string path =
        std::string(ZUV_BINARY_DIR) + "/content/songs/song_" + std::to_string(GetParam()) + ".ogg";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " missing: build the content_audio target";
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto clip = zuv::AudioClip::FromOgg(std::move(bytes), path, false);
    ASSERT_TRUE(clip.ok()) << clip.error().message;
    const songsynth::Measurement m = songsynth::Measure((*clip)->Samples(), (*clip)->Frequency());
    EXPECT_NEAR(m.lufs, -14.0, 1.0);
    EXPECT_LE(m.truePeak, -1.0);
    EXPECT_EQ(m.clipped, 0);
    EXPECT_LE(m.bandShare[0], 0.75) << "below 250 Hz";
    EXPECT_GE(m.bandShare[2], 0.015) << "2-6 kHz";
    EXPECT_GE(m.phoneLufs - m.lufs, -6.5) << "through a phone-sized speaker";
    RecordProperty("lufs", std::to_string(m.lufs));
    RecordProperty("true_peak", std::to_string(m.truePeak));
    // The synthesizer masters by its own meter; the game measures imports by the engine's.
    zuv::LoudnessMeter engine((*clip)->Channels(), (*clip)->Frequency());
    engine.Add((*clip)->Samples().data(), static_cast<size_t>((*clip)->Frames()));
    std::printf("song_%d: songsynth %.3f LUFS %.3f dBTP, engine %.3f LUFS %.3f dBTP\n", GetParam(), m.lufs,
                m.truePeak, engine.Integrated(), engine.TruePeak());
    EXPECT_NEAR(m.lufs, engine.Integrated(), 0.1);
}

INSTANTIATE_TEST_SUITE_P(EverySong, MasteredSong, testing::Range(1, 13),
                         [](const testing::TestParamInfo<int>& info) {
                             return "song_" + std::to_string(info.param);
                         });

// The effects as a phone plays them: the score's count-up as loud as the others, and the miss and
// the refusal heard through a small speaker, not only as a thump.
TEST(EffectLevels, CountUpSitsWithTheOthersAndMissesCarryOnPhones) {
    auto measure = [](const std::string& name) {
        const std::string path = std::string(ZUV_BINARY_DIR) + "/content/sfx/" + name + ".ogg";
        std::ifstream in(path, std::ios::binary);
        auto clip = zuv::AudioClip::FromOgg({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
                                            name, false);
        EXPECT_TRUE(clip.ok()) << path;
        std::vector<float> stereo;
        if (!clip.ok()) return songsynth::Measurement{};
        for (float v : (*clip)->Samples()) stereo.insert(stereo.end(), {v, v});
        return songsynth::Measure(stereo, (*clip)->Frequency());
    };
    const songsynth::Measurement click = measure("click"), rewardDiamond = measure("rewarddiamond");
    const songsynth::Measurement upscore = measure("upscore");
    EXPECT_GE(upscore.lufs, std::min(click.lufs, rewardDiamond.lufs) - 3.0);
    for (const char* name : {"die", "notdiamond"}) {
        const songsynth::Measurement m = measure(name);
        EXPECT_GE(m.phoneLufs - m.lufs, -4.0) << name << " through a 500 Hz high-pass";
        EXPECT_LE(m.bandShare[0], 0.4) << name << " below 250 Hz";
    }
}
