// A clip at another rate than the mixer's: its response and its images, measured on the mixer's
// own output against the exact tone at the output rate (what an ideal converter gives).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestSounds.h"

namespace {

constexpr int kClipRate = 44100;  // the clips'
constexpr int kCardRate = 48000;  // a card that will not take it

struct Fit {
    double gainDb;      // the tone's amplitude against the clip's
    double residualDb;  // everything else (images, aliases, noise) against the tone
};

// The least-squares sine and cosine at `hz` over the middle of `out`; what they leave is the rest.
Fit FitTone(const std::vector<float>& out, double hz, int rate, double amplitude) {
    const size_t from = out.size() / 8, to = out.size() - out.size() / 8;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < to; ++i) {
        const double w = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        const double s = std::sin(w), c = std::cos(w), y = out[i];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double rest = 0;
    for (size_t i = from; i < to; ++i) {
        const double w = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        const double e = out[i] - (a * std::sin(w) + b * std::cos(w));
        rest += e * e;
    }
    const double tone = (a * a + b * b) / 2 * static_cast<double>(to - from);
    return {20 * std::log10(std::sqrt(a * a + b * b) / amplitude), 10 * std::log10(rest / tone)};
}

std::vector<float> MixLeft(zuv::AudioMixer& mixer, int frames) {
    std::vector<float> stereo(2 * static_cast<size_t>(frames));
    mixer.Mix(stereo.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) left[static_cast<size_t>(i)] = stereo[2 * static_cast<size_t>(i)];
    return left;
}

// The two ways a clip at 44.1 kHz reaches a card at 48 kHz: mixed at the card's rate, each voice
// through its own converter, or mixed at the clips' rate and the whole mix converted once.
enum class Path { EachVoice, WholeMix };

void Route(zuv::AudioMixer& mixer, Path path) {
    if (path == Path::WholeMix) mixer.SetFrequency(kCardRate, kClipRate);
}

const char* Name(Path path) {
    return path == Path::EachVoice ? "each voice" : "whole mix";
}

}  // namespace

TEST(Resampler, FlatTo18kHzWithImagesFarDown) {
    constexpr double kAmplitude = 0.5;
    for (Path path : {Path::EachVoice, Path::WholeMix})
        for (double hz : {1000.0, 10000.0, 15000.0, 18000.0}) {
            zuv::AudioMixer mixer(kCardRate);
            Route(mixer, path);
            zuv::AudioSource source(&mixer);
            source.SetClip(zuv::AudioClip::FromSamples(audiotest::Sine(hz, 0.5, kClipRate, kAmplitude), 1,
                                                       kClipRate, "tone"));
            source.Play();
            const Fit fit = FitTone(MixLeft(mixer, kCardRate / 2), hz, kCardRate, kAmplitude);
            EXPECT_NEAR(fit.gainDb, 0.0, 0.5) << Name(path) << ", " << hz << " Hz";
            EXPECT_LT(fit.residualDb, -70.0) << Name(path) << ", " << hz << " Hz: images";
        }
}

// The song clock reads the position the listener hears (the source's, less what the mix's
// converter still holds), not where a converter reads ahead; the output is the clip at its own
// time, with no delay.
TEST(Resampler, PositionIsTheOutputsAndTheOutputIsOnTime) {
    for (Path path : {Path::EachVoice, Path::WholeMix}) {
        zuv::AudioMixer mixer(kCardRate);
        Route(mixer, path);
        zuv::AudioSource source(&mixer);
        source.SetClip(audiotest::Ramp(kClipRate, kClipRate));  // 1 s; sample i is i / 44100
        source.Play();
        std::vector<float> out = MixLeft(mixer, 12000);
        EXPECT_NEAR(source.GetTime() - mixer.AheadSeconds(), 12000.0 / kCardRate, 1e-9) << Name(path);
        EXPECT_NEAR(out[6000], 6000.0 / kCardRate, 1e-4) << Name(path);
        MixLeft(mixer, kCardRate - 12000 - 300);
        EXPECT_TRUE(source.IsPlaying()) << Name(path);
        MixLeft(mixer, 600);
        EXPECT_FALSE(source.IsPlaying()) << Name(path);
    }
}

// The first one converts; the whole mix's converter reads ahead by at most a pull of its own.
TEST(Resampler, OnlyAVoiceAtAnotherRateThanTheMixIsConvertedByItself) {
    zuv::AudioMixer mixer(kCardRate);
    mixer.SetFrequency(kCardRate, kClipRate);
    EXPECT_EQ(mixer.Frequency(), kCardRate);
    EXPECT_EQ(mixer.MixFrequency(), kClipRate);
    zuv::AudioSource source(&mixer);
    source.SetClip(audiotest::Ramp(kClipRate, kClipRate));
    source.Play();
    MixLeft(mixer, 1000);
    EXPECT_GT(mixer.AheadSeconds(), 0.0);
    EXPECT_LT(mixer.AheadSeconds(), 2.0 * zuv::Resampler::kChunk / kClipRate);
    // A 48 kHz clip under a mix at 44.1 kHz goes to the mixing rate first: flat, on time.
    zuv::AudioSource other(&mixer);
    other.SetClip(
        zuv::AudioClip::FromSamples(audiotest::Sine(15000, 0.5, kCardRate, 0.5f), 1, kCardRate, "tone"));
    source.Stop();
    other.Play();
    const Fit fit = FitTone(MixLeft(mixer, kCardRate / 2), 15000, kCardRate, 0.5);
    EXPECT_NEAR(fit.gainDb, 0.0, 0.5);
    EXPECT_LT(fit.residualDb, -70.0);
}

TEST(Resampler, PitchGoesThroughTheConverterToo) {
    zuv::AudioMixer mixer(kClipRate);
    zuv::AudioSource source(&mixer);
    source.SetPitch(2.0f);
    source.SetClip(
        zuv::AudioClip::FromSamples(audiotest::Sine(5000, 1.0, kClipRate, 0.5f), 1, kClipRate, "tone"));
    source.Play();
    const Fit fit = FitTone(MixLeft(mixer, kClipRate / 4), 10000, kClipRate, 0.5);
    EXPECT_NEAR(fit.gainDb, 0.0, 0.5);
    EXPECT_LT(fit.residualDb, -70.0);
    EXPECT_NEAR(source.GetTime(), 0.5, 1e-6);
}
