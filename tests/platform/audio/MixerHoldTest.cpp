// The mixer's hold of the whole sound (the app in the background, an advertisement), what is asked
// for under it, and the limiter at the end of the master.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestSounds.h"
#include "platform/audio/Limiter.h"

namespace {

constexpr int kRate = 44100;
const int kRampFrames = static_cast<int>(zuv::AudioMixer::kRampSeconds * kRate) + 1;

std::vector<float> MixLeft(zuv::AudioMixer& mixer, int frames) {
    std::vector<float> stereo(2 * static_cast<size_t>(frames));
    mixer.Mix(stereo.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) left[static_cast<size_t>(i)] = stereo[2 * static_cast<size_t>(i)];
    return left;
}

float LargestStep(const std::vector<float>& a, float before) {
    float largest = std::fabs(a.front() - before);
    for (size_t i = 1; i < a.size(); ++i) largest = std::max(largest, std::fabs(a[i] - a[i - 1]));
    return largest;
}

std::shared_ptr<zuv::AudioClip> Tone(double hz, double seconds, float amplitude) {
    return zuv::AudioClip::FromSamples(audiotest::Sine(hz, seconds, kRate, amplitude), 1, kRate, "tone");
}

}  // namespace

// A hold lands anywhere in the wave: at its crest, where a cut would step the furthest, and on
// its way through zero, where it is steepest.
TEST(MixerHold, FallsAndRisesWithoutAStepAndTheSoundGoesOnWhereItWas) {
    for (int phase : {0, 25, 50}) {  // frames into a 440 Hz wave of 100 frames
        zuv::AudioMixer mixer(kRate);
        zuv::AudioSource music(&mixer);
        music.SetClip(Tone(441, 2.0, 0.8f));
        music.Play();
        std::vector<float> before = MixLeft(mixer, 1000 + phase);
        const double at = music.GetTime();
        mixer.SetHeld(true);
        std::vector<float> falling = MixLeft(mixer, kRampFrames + 10);
        EXPECT_LE(LargestStep(falling, before.back()), 0.01f) << "phase " << phase;
        EXPECT_EQ(falling.back(), 0.0f) << "silent within the ramp";
        MixLeft(mixer, 5000);
        EXPECT_DOUBLE_EQ(music.GetTime(), at) << "held, nothing moves";
        EXPECT_TRUE(music.IsPlaying()) << "a hold is not a pause of the source";
        mixer.SetHeld(false);
        std::vector<float> rising = MixLeft(mixer, 2 * kRampFrames);
        EXPECT_LE(LargestStep(rising, 0.0f), 0.07f) << "no larger than the wave's own steps";
        EXPECT_LE(LargestStep(std::vector<float>(rising.begin(), rising.begin() + kRampFrames / 4), 0.0f),
                  0.02f);
        EXPECT_NEAR(music.GetTime(), at + 2.0 * kRampFrames / kRate, 1e-9);
    }
}

TEST(MixerHold, AReleaseDuringTheFallAndAHoldDuringTheRiseStayContinuous) {
    zuv::AudioMixer mixer(kRate);
    zuv::AudioSource music(&mixer);
    music.SetClip(Tone(441, 2.0, 0.8f));
    music.Play();
    std::vector<float> all = MixLeft(mixer, 1025);
    for (int i = 0; i < 6; ++i) {
        mixer.SetHeld(i % 2 == 0);
        std::vector<float> part = MixLeft(mixer, kRampFrames / 3);
        EXPECT_LE(LargestStep(part, all.back()), 0.07f) << "switch " << i;
        all.insert(all.end(), part.begin(), part.end());
    }
}

TEST(MixerHold, AnEffectAskedForUnderAHoldIsDroppedAndASongWaitsForTheResume) {
    zuv::AudioMixer mixer(kRate);
    zuv::AudioSource effects(&mixer), music(&mixer);
    auto tick = audiotest::Constant(0.5f, kRate / 10, kRate);
    mixer.SetHeld(true);
    for (int i = 0; i < 3; ++i) effects.PlayOneShot(tick);  // the countdown's ticks under an advertisement
    EXPECT_EQ(effects.OneShotsSounding(), 0);
    auto song = zuv::AudioClip::FromOgg(audiotest::SineOgg(440, 1.0, kRate), "song", true);
    ASSERT_TRUE(song.ok());
    music.PlayOneShot(*song);
    EXPECT_EQ(music.OneShotsSounding(), 1) << "a song asked for under a hold starts at the resume";
    MixLeft(mixer, kRate / 2);
    EXPECT_DOUBLE_EQ(music.GetTime(), 0.0);
    mixer.SetHeld(false);
    std::vector<float> out = MixLeft(mixer, kRate / 5);
    EXPECT_EQ(effects.OneShotsSounding(), 0) << "nothing of the held ticks sounds later";
    EXPECT_LE(*std::max_element(out.begin(), out.end()), 0.6f) << "the song alone";
    effects.PlayOneShot(tick);
    EXPECT_EQ(effects.OneShotsSounding(), 1) << "released, effects play again";
}

// What sounded at the hold: a song goes on from where it stood, an effect ends with the fall.
TEST(MixerHold, ASongGoesOnAfterTheHoldAndAnEffectEndsAtIt) {
    zuv::AudioMixer mixer(kRate);
    zuv::AudioSource effects(&mixer), music(&mixer);
    auto song = zuv::AudioClip::FromOgg(audiotest::SineOgg(440, 1.0, kRate), "song", true);
    ASSERT_TRUE(song.ok());
    music.PlayOneShot(*song);
    effects.PlayOneShot(audiotest::Ramp(kRate / 10, kRate));
    MixLeft(mixer, 1000);
    mixer.SetHeld(true);
    EXPECT_EQ(effects.OneShotsSounding(), 0);
    MixLeft(mixer, kRate);
    EXPECT_EQ(music.OneShotsSounding(), 1);
    mixer.SetHeld(false);
    MixLeft(mixer, 1000);
    EXPECT_EQ(effects.OneShotsSounding(), 0) << "nothing of the effect sounds after the hold";
    EXPECT_NEAR(music.GetTime(), 2000.0 / kRate, 1e-9);
}

TEST(Limiter, PassesWhatIsUnderTheKneeAndBendsTheRestBelowTheCeiling) {
    struct Case {
        float in;
        float low, high;  // where the output must lie
    };
    const float knee = zuv::Limiter::kKnee, ceiling = zuv::Limiter::kCeiling;
    for (const Case& c : {Case{0.0f, 0.0f, 0.0f}, Case{0.5f, 0.5f, 0.5f}, Case{knee, knee, knee},
                          Case{0.9f, 0.89f, 0.9f}, Case{1.0f, 0.93f, 0.97f}, Case{1.5f, 0.97f, ceiling},
                          Case{1e6f, 0.97f, ceiling}, Case{-1.5f, -ceiling, -0.97f}}) {
        const float out = zuv::Limiter::Shape(c.in);
        EXPECT_GE(out, c.low) << c.in;
        EXPECT_LE(out, c.high) << c.in;
        EXPECT_LT(std::fabs(out), ceiling) << c.in;
    }
    // Rising input, rising output: the curve never folds back, and has no corner at the knee.
    float last = 0.0f;
    for (float x = 0.0f; x < 3.0f; x += 0.001f) {
        const float y = zuv::Limiter::Shape(x);
        EXPECT_GE(y, last) << x;
        EXPECT_LE(y - last, 0.00101f) << x;
        last = y;
    }
}

// A loud song with three effects on top: the master never reaches full scale.
TEST(Limiter, ALoudSongUnderEffectsNeverReachesFullScale) {
    zuv::AudioMixer mixer(kRate);
    zuv::AudioSource music(&mixer), effects(&mixer);
    music.SetClip(Tone(220, 1.0, 0.88f));
    music.Play();
    for (int i = 0; i < 3; ++i) effects.PlayOneShot(Tone(1000 + 300 * i, 0.2, 0.5f));
    std::vector<float> stereo(2 * 8000);
    mixer.Mix(stereo.data(), 8000);
    float peak = 0.0f;
    for (float v : stereo) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.95f) << "the sum is well over full scale before the limiter";
    EXPECT_LT(peak, zuv::Limiter::kCeiling);
}

// With no device mixing them, the sounds' time still passes with the game's: the slots come free.
TEST(SilentRunning, EffectsKeepPlayingWithNoDeviceOpen) {
    zuv::AudioDevice::Close();
    zuv::AudioSource effects;
    auto click = audiotest::Constant(0.2f, kRate / 10, kRate);  // 0.1 s
    for (int i = 0; i < 100; ++i) {
        effects.PlayOneShot(click);
        zuv::AudioDevice::Advance(1.0 / 60.0);
    }
    EXPECT_LE(effects.OneShotsSounding(), 7) << "only the last 0.1 s of effects still sound";
    EXPECT_GE(effects.OneShotsSounding(), 5);
}

// A card at 48 kHz: the whole mix goes through its converter on the card's thread while the game's
// thread starts, holds and reads sounds. Run under the sanitizers, this is the race check.
TEST(MixerHold, TheConvertedMixIsSharedWithTheGamesThreadSafely) {
    zuv::AudioMixer mixer(48000);
    mixer.SetFrequency(48000, kRate);
    std::atomic<bool> stop{false};
    std::thread card([&] {
        std::vector<float> block(2 * 512);
        for (int i = 0; i < 2000 && !stop.load(); ++i) {
            mixer.Mix(block.data(), 512);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    {
        zuv::AudioSource music(&mixer), effects(&mixer);
        music.SetClip(Tone(441, 2.0, 0.5f));
        auto click = audiotest::Constant(0.1f, 2000, 44100);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            if (i % 40 == 0) music.Play();
            if (i % 40 == 10) mixer.SetHeld(true);
            if (i % 40 == 15) mixer.SetHeld(false);
            effects.PlayOneShot(click);
            (void)(music.GetTime() - mixer.AheadSeconds());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    stop.store(true);
    card.join();
    EXPECT_GT(mixer.FramesMixed(), 0);
}
