/*
 * Drives an audio source through a mixer by hand, with no sound device, and checks the exact
 * samples and clock readings that come out. Time passes only when a test mixes frames, so calls
 * whose result is dropped are there to move the sound on, and a state read between two of them
 * shows what play, pause or stop changed at once. Ramp clips reveal which frame was played, since
 * each sample value is its own position; constant clips reveal gain and how many sounds overlap.
 * Each mixer is declared before its sources, so the sources are destroyed first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestSounds.h"

namespace {

// Clips made at this rate play one clip frame per mixed frame at pitch 1, which lets the tests
// count frames exactly.
constexpr int kRate = 48000;

// Mixes `frames` frames and returns the left channel.
std::vector<float> MixLeft(zuv::AudioMixer& mixer, int frames) {
    // The mixer writes interleaved stereo, so the buffer holds two floats per frame while Mix
    // takes the count in frames; the left sample of frame i is at 2 * i.
    std::vector<float> stereo(2 * static_cast<size_t>(frames));
    mixer.Mix(stereo.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) left[static_cast<size_t>(i)] = stereo[2 * static_cast<size_t>(i)];
    return left;
}

// The same float division that fills the ramp clip, so expected and played values round alike.
float RampAt(int frame, int frames) {
    return static_cast<float>(frame) / static_cast<float>(frames);
}

// Frames of the fall to silence at a pause or stop, and of the rise at a resume.
constexpr int kRampFrames = static_cast<int>(zuv::AudioSource::kRampSeconds * kRate);

// The gain of the k-th frame after a resume.
float RiseAt(int k) {
    // The first frame back is already audible at 1 / kRampFrames, and k = kRampFrames - 1 reaches
    // full gain; the min holds it there.
    return std::min(1.0f, static_cast<float>(k + 1) / static_cast<float>(kRampFrames));
}

}  // namespace

TEST(AudioSource, PauseAndResumeContinueAtTheSameSample) {
    zuv::AudioMixer mixer(kRate);
    zuv::AudioSource source(&mixer);
    source.SetClip(audiotest::Ramp(3 * kRate, kRate));
    source.Play();
    MixLeft(mixer, 72000);  // 1.5 s
    source.Pause();
    EXPECT_DOUBLE_EQ(source.GetTime(), 1.5);
    EXPECT_FALSE(source.IsPlaying());
    std::vector<float> paused = MixLeft(mixer, 4800);
    // Frame 71999 was the last one mixed, so a lower value here shows that the fall starts on the
    // very first frame after the pause.
    EXPECT_LT(paused[0], RampAt(71999, 3 * kRate)) << "falls from the last sample";
    EXPECT_TRUE(std::all_of(paused.begin() + kRampFrames, paused.end(), [](float v) { return v == 0.0f; }));
    EXPECT_DOUBLE_EQ(source.GetTime(), 1.5);
    source.UnPause();
    std::vector<float> resumed = MixLeft(mixer, kRampFrames + 2);
    // The frames used up by the fall do not count as played: the clip goes on at frame 72000,
    // worth 72000 / 144000 = 0.5 before the rise scales it.
    EXPECT_FLOAT_EQ(resumed[0], RampAt(72000, 3 * kRate) * RiseAt(0));
    EXPECT_FLOAT_EQ(resumed[1], RampAt(72001, 3 * kRate) * RiseAt(1));
    EXPECT_FLOAT_EQ(resumed[kRampFrames + 1], RampAt(72000 + kRampFrames + 1, 3 * kRate));
}

// A pause, a resume or a stop in the middle of a loud sound moves the output by no more than a
// ramp's step per frame: no click.
TEST(AudioSource, PauseResumeAndStopRampInsteadOfStepping) {
    zuv::AudioMixer mixer(kRate);
    zuv::AudioSource source(&mixer);
    source.SetClip(audiotest::Constant(0.6f, kRate, kRate));
    source.Play();
    std::vector<float> out = MixLeft(mixer, 1000);
    auto largestStep = [](const std::vector<float>& before, const std::vector<float>& after) {
        // Starting from the last sample of the block before includes the seam between the blocks,
        // where a click would be.
        float last = before.back(), largest = 0.0f;
        for (float v : after) {
            largest = std::max(largest, std::fabs(v - last));
            last = v;
        }
        return largest;
    };
    // Falling from 0.6 to 0 over kRampFrames needs this much per frame; the 1e-6 allows for float
    // rounding.
    const float ramp = 0.6f / static_cast<float>(kRampFrames) + 1e-6f;
    source.Pause();
    std::vector<float> paused = MixLeft(mixer, 1000);
    EXPECT_LE(largestStep(out, paused), ramp);
    EXPECT_EQ(paused.back(), 0.0f);
    source.UnPause();
    std::vector<float> resumed = MixLeft(mixer, 1000);
    EXPECT_LE(largestStep(paused, resumed), ramp);
    EXPECT_FLOAT_EQ(resumed.back(), 0.6f);
    source.Stop();
    std::vector<float> stopped = MixLeft(mixer, 1000);
    EXPECT_LE(largestStep(resumed, stopped), ramp);
    EXPECT_EQ(stopped.back(), 0.0f);
    // A pause while falling silent after a stop changes nothing.
    source.Pause();
    EXPECT_EQ(MixLeft(mixer, 10).back(), 0.0f);
}

TEST(AudioSource, StopThenPlayStartsAtTheBeginningAndPlayEndsAtTheClipsEnd) {
    zuv::AudioMixer mixer(kRate);
    zuv::AudioSource source(&mixer);
    source.SetClip(audiotest::Ramp(kRate, kRate));
    source.Play();
    MixLeft(mixer, 30000);
    source.Stop();
    // The clock is back at zero before anything more is mixed, although the sound still has its
    // fall to go through.
    EXPECT_EQ(source.GetTime(), 0.0);
    EXPECT_FALSE(source.IsPlaying());
    MixLeft(mixer, kRampFrames);  // the fall to silence
    source.Play();
    EXPECT_FLOAT_EQ(MixLeft(mixer, 1)[0], 0.0f);
    // With the single frame above this makes kRate - 1 frames, so one frame of the clip is left
    // and the source must still be playing.
    MixLeft(mixer, kRate - 2);
    EXPECT_TRUE(source.IsPlaying());
    MixLeft(mixer, 2);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioSource, OneShotEndsAtItsEndAndFollowsPauseResumeAndStop) {
    zuv::AudioMixer mixer(kRate);
    zuv::AudioSource source(&mixer);
    auto song = audiotest::Ramp(kRate, kRate);
    source.PlayOneShot(song);
    MixLeft(mixer, 24000);
    source.Pause();
    // With no clip set, the time comes from the one-shot: 24000 / 48000 = 0.5 s.
    EXPECT_DOUBLE_EQ(source.GetTime(), 0.5);
    MixLeft(mixer, 10000);
    EXPECT_DOUBLE_EQ(source.GetTime(), 0.5);
    source.UnPause();
    EXPECT_FLOAT_EQ(MixLeft(mixer, 1)[0], RampAt(24000, kRate) * RiseAt(0));
    // 24000 + 1 + 23998 = 47999 frames played, which leaves only the last one, kRate - 1, for
    // end[0].
    MixLeft(mixer, 23998);
    EXPECT_TRUE(source.IsPlaying());
    std::vector<float> end = MixLeft(mixer, 3);
    EXPECT_FLOAT_EQ(end[0], zuv::Limiter::Shape(RampAt(kRate - 1, kRate)))
        << "the top of the ramp is over the knee";
    EXPECT_EQ(end[1], 0.0f) << "a one-shot does not loop";
    EXPECT_FALSE(source.IsPlaying());

    source.PlayOneShot(song);
    MixLeft(mixer, 1000);
    source.Stop();
    // The source counts as stopped at once, while its last samples are still falling to silence.
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(MixLeft(mixer, kRampFrames + 1).back(), 0.0f);
}

TEST(AudioSource, OverlappingOneShotsSoundInFullAndLeaveOtherSourcesAlone) {
    zuv::AudioMixer mixer(kRate);
    zuv::AudioSource music(&mixer);
    zuv::AudioSource effects(&mixer);
    music.SetClip(audiotest::Constant(0.5f, kRate, kRate));
    music.Play();
    MixLeft(mixer, 100);
    effects.PlayOneShot(audiotest::Constant(0.25f, 1000, kRate));
    effects.PlayOneShot(audiotest::Constant(0.125f, 2000, kRate));
    std::vector<float> out = MixLeft(mixer, 2500);
    // The voices add up without being scaled down: 0.5 + 0.25 + 0.125 = 0.875. The shorter effect
    // ends after frame 999, leaving 0.625, and the longer after 1999, leaving the music's 0.5.
    EXPECT_FLOAT_EQ(out[0], 0.875f);
    EXPECT_FLOAT_EQ(out[999], 0.875f);
    EXPECT_FLOAT_EQ(out[1000], 0.625f);
    EXPECT_FLOAT_EQ(out[1999], 0.625f);
    EXPECT_FLOAT_EQ(out[2000], 0.5f);
    // The same effect again while it still sounds adds a second voice instead of restarting the first.
    auto blip = audiotest::Constant(0.125f, 1000, kRate);
    effects.PlayOneShot(blip);
    MixLeft(mixer, 500);
    effects.PlayOneShot(blip);
    EXPECT_EQ(effects.OneShotsSounding(), 2);
    // The music at 0.5 plus two voices of 0.125 each; a restarted first voice would give 0.625.
    EXPECT_FLOAT_EQ(MixLeft(mixer, 1)[0], 0.75f);
    // 100 + 2500 + 500 + 1 frames mixed since the music started: the effects never moved its
    // clock.
    EXPECT_DOUBLE_EQ(music.GetTime(), 3101.0 / kRate);
}

TEST(AudioSource, VolumeScalesTheOutputAndZeroIsSilent) {
    zuv::AudioMixer mixer(kRate);
    zuv::AudioSource source(&mixer);
    source.SetClip(audiotest::Constant(0.8f, kRate, kRate));
    source.Play();
    source.PlayOneShot(audiotest::Constant(0.1f, kRate, kRate));
    source.SetVolume(0.5f);
    // One volume covers the clip and the one-shot, even those already started: (0.8 + 0.1) * 0.5 =
    // 0.45.
    EXPECT_FLOAT_EQ(MixLeft(mixer, 1)[0], 0.45f);
    source.SetVolume(0.0f);
    std::vector<float> out = MixLeft(mixer, 1000);
    // Includes the first frame, so a new volume applies in full from the next mixed frame, with no
    // ramp.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(source.IsPlaying()) << "a silent source still plays on";
}

TEST(AudioSource, PitchAndClipRateSetThePlaybackSpeed) {
    struct Case {
        int clipRate;
        float pitch;
        int framesToEnd;  // mixer frames the 1 s clip lasts
    };
    // Each clip holds clipRate frames and advances clipRate / kRate * pitch of them per mixed
    // frame, so it lasts kRate / pitch mixer frames whatever its own rate. At pitch 2 that is
    // 24000.
    for (const Case& c : {Case{48000, 2.0f, 24000}, Case{24000, 1.0f, 48000}, Case{48000, 0.5f, 96000}}) {
        zuv::AudioMixer mixer(kRate);
        zuv::AudioSource source(&mixer);
        source.SetPitch(c.pitch);
        source.SetClip(audiotest::Ramp(c.clipRate, c.clipRate));
        source.Play();
        std::vector<float> out = MixLeft(mixer, c.framesToEnd - 1);
        EXPECT_TRUE(source.IsPlaying()) << c.clipRate << " x" << c.pitch;
        // Mixer frame 1000 lies 1000 / framesToEnd of the way through the clip, which is also the
        // ramp's value there: at pitch 2, clip frame 2000 of 48000.
        EXPECT_NEAR(out[1000], 1000.0 / c.framesToEnd, 1e-5);
        MixLeft(mixer, 2);
        EXPECT_FALSE(source.IsPlaying()) << c.clipRate << " x" << c.pitch;
    }
}

TEST(AudioSource, ClipOrderAndSlotsAreSafe) {
    zuv::AudioMixer mixer(kRate);
    zuv::AudioSource source(&mixer);
    source.Play();  // no clip: nothing happens
    EXPECT_FALSE(source.IsPlaying());
    source.PlayOneShot(nullptr);
    auto effect = audiotest::Constant(0.01f, kRate, kRate);
    for (int i = 0; i < 40; ++i) source.PlayOneShot(effect);  // more than there are slots: extras dropped
    // Nothing has been mixed yet, so no effect can have ended and freed its slot: 16 of the 40 are
    // held.
    EXPECT_EQ(source.OneShotsSounding(), 16);
    source.SetClip(audiotest::Ramp(kRate, kRate));
    source.Play();
    MixLeft(mixer, 100);
    source.SetClip(nullptr);  // clears and stops the clip, not the one-shots
    EXPECT_EQ(source.GetClip(), nullptr);
    // Only 100 frames of the one-second effects have passed, and IsPlaying counts sounding
    // one-shots as well as the clip.
    EXPECT_TRUE(source.IsPlaying());
}
