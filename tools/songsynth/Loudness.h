// Measures of a mix as a listener meets it: integrated loudness (K-weighted, gated), true peak (4x
// oversampled), samples a mixer would clip, the balance between bands and how much is lost on a
// phone-sized speaker. Used by the mastering and by `songsynth analyze`.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace songsynth {

struct Measurement {
    double lufs = -100;       // integrated loudness, LUFS
    double truePeak = -100;   // dBTP
    int64_t clipped = 0;      // samples beyond full scale, which the mixer clips hard
    // Share of the energy and its level (dBFS RMS) in <250 Hz, 250-2000, 2000-6000, >6000 Hz.
    std::array<double, 4> bandShare{};
    std::array<double, 4> bandLevel{};
    double phoneLufs = -100;  // loudness through a 500 Hz high-pass, as a small speaker plays it
};

// Biquad in direct form I; coefficients normalised by a0.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Process(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    static Biquad LowPass(double hz, double q, double rate);
    static Biquad HighPass(double hz, double q, double rate);
    static Biquad Peak(double hz, double q, double gainDb, double rate);
    static Biquad LowShelf(double hz, double gainDb, double rate);
    static Biquad HighShelf(double hz, double gainDb, double rate);
};

// Integrated loudness of interleaved stereo: 400 ms blocks every 100 ms, gated at -70 LUFS and
// 10 LU below the ungated mean.
double IntegratedLufs(const std::vector<float>& stereo, int rate);
// Loudness of [from, to) seconds, ungated: for comparing one section with another.
double LoudnessBetween(const std::vector<float>& stereo, int rate, double from, double to);
// The largest of the samples and the points between them (4x oversampled), linear.
double TruePeakLinear(const std::vector<float>& stereo);
// Per frame, the largest magnitude of either channel between this frame and the next, 4x oversampled.
std::vector<float> PeakEnvelope(const std::vector<float>& stereo);

Measurement Measure(const std::vector<float>& stereo, int rate);

double ToDb(double linear);

}  // namespace songsynth
