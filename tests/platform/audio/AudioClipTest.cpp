/*
 * Encodes sine tones to Ogg bytes in memory and feeds them to AudioClip::FromOgg, once decoded
 * whole and once streamed. The first two tests look at the returned clip or error value itself.
 * The last plays both kinds of clip through a mixer and compares the output sample by sample.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestSounds.h"

using zuv::AudioClip;

TEST(AudioClip, DecodesOggWholeOrStreamedWithItsExactLength) {
    // 1.25 s at 44100 Hz gives the 55125 frames expected below; SineOgg encodes two channels
    // unless told otherwise.
    const std::vector<uint8_t> bytes = audiotest::SineOgg(440, 1.25, 44100);
    ASSERT_FALSE(bytes.empty());
    for (bool stream : {false, true}) {
        auto clip = AudioClip::FromOgg(bytes, "sine", stream);
        ASSERT_TRUE(clip.ok()) << clip.error().message;
        EXPECT_EQ((*clip)->Frames(), 55125);
        EXPECT_EQ((*clip)->Frequency(), 44100);
        EXPECT_EQ((*clip)->Channels(), 2);
        EXPECT_EQ((*clip)->Streamed(), stream);
        // Samples() holds interleaved floats, so a whole decode has 2 * 55125 = 110250 of them,
        // while a streamed clip keeps none there.
        EXPECT_EQ((*clip)->Samples().size(), stream ? 0u : 2u * 55125u);
    }
}

TEST(AudioClip, CorruptOrTruncatedOggIsAnErrorValue) {
    const std::vector<uint8_t> good = audiotest::SineOgg(440, 1.0, 44100);
    // The fixed offsets below, up to 200, must lie inside the file and well before its middle, or
    // cases would overlap or index past the end.
    ASSERT_GT(good.size(), 2000u);
    auto cut = [&](size_t n) {
        return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n));
    };
    auto flipped = [&](size_t at) {
        std::vector<uint8_t> b = good;
        // Flipping one bit keeps the length intact, so only a check of the content, such as the
        // checksum in each Ogg page, can notice it.
        b[at] ^= 0x40;
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"not ogg", std::vector<uint8_t>(5000, 0x41)},
        {"cut inside the first page", cut(20)},
        {"cut inside the headers", cut(200)},
        {"cut in the middle", cut(good.size() / 2)},
        {"last byte missing", cut(good.size() - 1)},
        {"byte flipped in the headers", flipped(100)},
        {"byte flipped in the audio", flipped(good.size() / 2)},
        {"garbage after the end",
         [&] {
             auto b = good;
             b.insert(b.end(), 300, 0x7f);
             return b;
         }()},
        {"two files end to end",
         [&] {
             auto b = good;
             // The second file is valid by itself but differs in rate and channel count, so one
             // clip could not describe both.
             auto mono = audiotest::SineOgg(220, 0.5, 22050, 1);
             b.insert(b.end(), mono.begin(), mono.end());
             return b;
         }()},
    };
    for (const Case& c : cases) {
        for (bool stream : {false, true}) {
            auto clip = AudioClip::FromOgg(c.bytes, "bad", stream);
            EXPECT_FALSE(clip.ok()) << c.what;
            // EXPECT_FALSE does not end the test, so error() is read only when there is one and
            // the other cases still run.
            if (!clip.ok()) {
                EXPECT_NE(clip.error().message.find("bad"), std::string::npos);
            }
        }
    }
}

// The streamed decoder's sliding window must hand the mixer the very samples a whole decode gives,
// at any pitch, up to the clip's end.
TEST(AudioClip, StreamedPlaybackMatchesDecodedPlayback) {
    const std::vector<uint8_t> bytes = audiotest::SineOgg(330, 2.0, 44100);
    auto whole = AudioClip::FromOgg(bytes, "whole", false);
    auto streamed = AudioClip::FromOgg(bytes, "streamed", true);
    ASSERT_TRUE(whole.ok() && streamed.ok());
    for (float pitch : {1.0f, 0.7f, 1.9f}) {
        zuv::AudioMixer mixer(48000);
        zuv::AudioSource a(&mixer);
        a.SetPitch(pitch);
        a.SetClip(*whole);
        a.Play();
        // 150000 frames at 48 kHz are 3.125 s. The slowest pitch stretches the 2 s clip to 2 / 0.7
        // = 2.86 s, so every run includes the clip's end and some silence after it.
        std::vector<float> outA(2 * 150000), outB(2 * 150000);
        mixer.Mix(outA.data(), 150000);
        a.Stop();
        zuv::AudioSource b(&mixer);
        b.SetPitch(pitch);
        b.SetClip(*streamed);
        b.Play();
        mixer.Mix(outB.data(), 150000);
        // The vectors are compared exactly, without a tolerance.
        EXPECT_EQ(outA, outB) << "pitch " << pitch;
        EXPECT_FALSE(b.IsPlaying()) << "a 2 s clip has ended after 3.1 s";
    }
}
