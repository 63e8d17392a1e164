/*
 * Checks the shared audio device in its two modes. Headless, the sound moves on when the test
 * calls Advance, so positions can be compared closely; with a driver, SDL's thread pulls the mix
 * in real time. The device is static and outlives a test, so the later tests close it first and
 * then set the driver's environment variable, which must be in place when Open runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestSounds.h"
#include "platform/core/Log.h"

using zuv::AudioDevice;

TEST(AudioDevice, HeadlessDeviceMixesInStepWithGameTime) {
    AudioDevice::Open(true);
    ASSERT_TRUE(AudioDevice::IsHeadless());
    zuv::AudioSource source;
    // Ten seconds of sound, so that it cannot run out before the last check at 2.0 s.
    source.SetClip(audiotest::Ramp(10 * AudioDevice::Frequency(), AudioDevice::Frequency()));
    source.Play();
    for (int i = 0; i < 90; ++i)
        AudioDevice::Advance(1.0 / 60.0);  // frames of 1/60 s do not divide 48 kHz evenly
    // The tolerance is half a sample, so the steps may not add up to even one sample too many or
    // too few.
    EXPECT_NEAR(source.GetTime(), 1.5, 0.5 / AudioDevice::Frequency());
    source.Pause();
    // Time passes for the device but not for the paused source, which must go on from 1.5 s.
    AudioDevice::Advance(2.0);
    EXPECT_NEAR(source.GetTime(), 1.5, 0.5 / AudioDevice::Frequency());
    source.UnPause();
    AudioDevice::Advance(0.25);
    EXPECT_NEAR(source.GetTime(), 1.75, 0.5 / AudioDevice::Frequency());

    // The app in the background: nothing advances, then everything continues.
    AudioDevice::SetPaused(true);
    AudioDevice::Advance(1.0);
    EXPECT_NEAR(source.GetTime(), 1.75, 0.5 / AudioDevice::Frequency());
    AudioDevice::SetPaused(false);
    AudioDevice::Advance(0.25);
    EXPECT_NEAR(source.GetTime(), 2.0, 0.5 / AudioDevice::Frequency());
}

TEST(AudioDevice, FallsBackToHeadlessOnceWhenNoDeviceOpens) {
    AudioDevice::Close();
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> lines;
    zuv::Log::SetEcho(false);
    int id = zuv::Log::AddListener([&](std::string_view line) { lines.emplace_back(line); });
    AudioDevice::Open(false);
    // The second call must not complain again: one line is expected for both.
    AudioDevice::Open(false);
    zuv::Log::RemoveListener(id);
    zuv::Log::SetEcho(true);
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_TRUE(AudioDevice::IsOpen());
    EXPECT_TRUE(AudioDevice::IsHeadless());
    EXPECT_EQ(lines.size(), 1u);
    zuv::AudioSource source;
    source.SetClip(audiotest::Ramp(AudioDevice::Frequency(), AudioDevice::Frequency()));
    source.Play();
    AudioDevice::Advance(0.5);
    EXPECT_NEAR(source.GetTime(), 0.5, 1e-4);
    AudioDevice::Close();
}

// SDL's dummy driver calls the mixer from its own thread in real time: the main thread starts,
// pauses, stops and analyses sounds meanwhile. Run under the sanitizers, this is the race check.
TEST(AudioDevice, MainThreadAndDeviceThreadShareTheMixerSafely) {
    AudioDevice::Close();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioDevice::Open(false);
    ::unsetenv("SDL_AUDIODRIVER");
    if (AudioDevice::IsHeadless()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    auto song = zuv::AudioClip::FromOgg(audiotest::SineOgg(440, 2.0, 44100), "song", true);
    ASSERT_TRUE(song.ok());
    auto effect = audiotest::Constant(0.1f, 2000, 44100);
    const int64_t before = AudioDevice::Mixer().FramesMixed();
    {
        // The inner block destroys the sources while the device is still open, so their removal is
        // part of the check.
        zuv::AudioSource music, effects;
        music.SetClip(*song);
        std::vector<float> bins(64);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        // Passes are at least a millisecond apart and go in rounds of 50: play at 0, one-shot at
        // 10, pause from 20 to 25, device paused from 30 to 35, stop at 40.
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            if (i % 50 == 0) music.Play();
            if (i % 50 == 10) music.PlayOneShot(*song);
            if (i % 50 == 20) music.Pause();
            if (i % 50 == 25) music.UnPause();
            if (i % 50 == 30) AudioDevice::SetPaused(true);  // the window minimised, an advertisement
            if (i % 50 == 35) AudioDevice::SetPaused(false);
            if (i % 50 == 40) music.Stop();
            // 2000 frames at 44100 Hz last about 45 ms, so many of these overlap.
            effects.PlayOneShot(effect);
            music.SetVolume(static_cast<float>(i % 10) / 10.0f);
            music.GetSpectrumData(bins.data(), 64, 0);
            (void)(music.GetTime() - AudioDevice::Mixer().AheadSeconds());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // How much was mixed depends on real time, so the check asks for growth and no exact number.
    EXPECT_GT(AudioDevice::Mixer().FramesMixed(), before);
    AudioDevice::Close();
}
