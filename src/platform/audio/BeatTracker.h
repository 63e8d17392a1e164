// What a song's beat is laid from: aubio's beat tracker and onset detector, and how sharply the
// low end (the kick drum's band) rises step by step. Every song is heard at one rate, whatever its
// file's: the same music in any format or sample rate is analysed alike. The samples are fed in
// blocks as they are decoded, so a long song is never held whole.
//
//   BeatTracker tracker(48000, 0.18);
//   while (n = decode(block)) tracker.Feed(block, n);
//   tracker.Finish();
//   BeatGrid::Fit(tracker.Beats(), tracker.LowRise(), tracker.StepSeconds());
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zuv {

class BeatTracker {
public:
    // The rate every song is analysed at, samples per second.
    static constexpr int kRate = 44100;

    // `frequency` of the mono samples fed; onsets closer than `minGap` seconds are one.
    BeatTracker(int frequency, double minGap);
    ~BeatTracker();
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    // False when aubio could not start (no library, or a rate too low to hold a beat).
    bool ok() const;
    // Why no song can be analysed on this system; empty when it can.
    static std::string Unavailable();
    void Feed(const float* mono, size_t count);
    // Ends the analysis: the last samples are heard out.
    void Finish();

    // Seconds of one analysis step.
    double StepSeconds() const;
    // The beats aubio's tracker marked, seconds from the song's start.
    const std::vector<double>& Beats() const { return beats; }
    // The onsets aubio found, seconds from the song's start, increasing.
    const std::vector<double>& Onsets() const { return onsets; }
    // Per step: aubio's onset detection function (how new the spectrum is).
    const std::vector<float>& Attack() const { return attack; }
    // Per step: how much the low end's level rose since the step before (0 when it fell).
    const std::vector<float>& LowRise() const { return lowRise; }

private:
    struct Aubio;
    std::unique_ptr<Aubio> aubio;
    std::vector<double> beats, onsets;
    std::vector<float> attack, lowRise;
    void Take(float sample);  // one sample at the analysis rate
    void Step();
};

}  // namespace zuv
