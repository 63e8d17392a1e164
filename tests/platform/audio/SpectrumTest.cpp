/*
 * Plays sine clips through a private mixer and reads the source's spectrum afterwards.
 * GetSpectrumData analyses what has already been mixed, so each reading needs a Mix call before it
 * to have sound in it. The first test checks where the peak lies and how high it is, the second
 * that silence yields zeros.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestSounds.h"
#include "platform/audio/Spectrum.h"

TEST(Spectrum, SinePeaksInItsBinWithHalfItsAmplitude) {
    struct Case {
        double hz;
        int bins;
        int peakBin;
        // A tone at the centre of a bin, such as 3750 / 375 = 10, reads half its amplitude, close
        // to 0.5. 440 Hz falls between bins, at 1.17 or 18.77, and spreads over its neighbours, so
        // its lower bound is looser.
        float peakMin, peakMax;
    };
    // Bins are 48000 / (2 * bins) Hz wide: 375 Hz for 64 bins, 23.4 Hz for 1024.
    const std::vector<Case> cases = {{440, 64, 1, 0.2f, 0.5f},
                                     {3750, 64, 10, 0.49f, 0.51f},
                                     {440, 1024, 19, 0.2f, 0.5f},
                                     {12000, 64, 32, 0.49f, 0.51f}};
    for (const Case& c : cases) {
        zuv::AudioMixer mixer(48000);
        zuv::AudioSource source(&mixer);
        source.SetClip(zuv::AudioClip::FromSamples(audiotest::Sine(c.hz, 1.0, 48000), 1, 48000, "sine"));
        source.Play();
        // 48000 floats hold 24000 stereo frames, half of the clip, so the tone still sounds when
        // it is analysed.
        std::vector<float> out(48000);
        mixer.Mix(out.data(), 24000);
        std::vector<float> bins(static_cast<size_t>(c.bins));
        source.GetSpectrumData(bins.data(), c.bins, 0);
        const auto peak = std::max_element(bins.begin(), bins.end());
        EXPECT_EQ(peak - bins.begin(), c.peakBin) << c.hz << " Hz, " << c.bins << " bins";
        EXPECT_GE(*peak, c.peakMin);
        EXPECT_LE(*peak, c.peakMax);
    }
}

TEST(Spectrum, SilentSourceGivesZeros) {
    zuv::AudioMixer mixer(48000);
    zuv::AudioSource source(&mixer);
    // The bins start at 1 so that the zeros below must have been written by the call.
    std::vector<float> bins(64, 1.0f);
    source.GetSpectrumData(bins.data(), 64, 0);  // nothing mixed yet
    EXPECT_TRUE(std::all_of(bins.begin(), bins.end(), [](float v) { return v == 0.0f; }));

    source.SetClip(zuv::AudioClip::FromSamples(audiotest::Sine(440, 1.0, 48000), 1, 48000, "sine"));
    source.Play();
    std::vector<float> out(2 * 4800);
    mixer.Mix(out.data(), 4800);
    source.GetSpectrumData(bins.data(), 64, 0);
    // Shows that the source does give a spectrum while playing, so the zeros after a pause or stop
    // mean something.
    EXPECT_GT(*std::max_element(bins.begin(), bins.end()), 0.1f);
    // The unary plus turns both lambdas into plain function pointers, giving the list the single
    // element type it needs.
    for (auto silence : {+[](zuv::AudioSource& s) { s.Pause(); }, +[](zuv::AudioSource& s) { s.Stop(); }}) {
        source.Play();
        mixer.Mix(out.data(), 4800);
        silence(source);
        // 4800 frames outlast the fall to silence, so the stretch analysed next holds no remains
        // of the tone.
        mixer.Mix(out.data(), 4800);
        source.GetSpectrumData(bins.data(), 64, 0);
        EXPECT_TRUE(std::all_of(bins.begin(), bins.end(), [](float v) { return v == 0.0f; }));
    }
}
