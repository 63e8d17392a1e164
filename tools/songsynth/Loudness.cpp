/*
 * Measures interleaved stereo sound: loudness in LUFS, peaks between the samples, and the balance
 * of four frequency bands. Loudness runs from K-weighted power per 100 ms step to overlapping
 * blocks, and then through two gates that leave out quiet passages. Peaks come from fourfold
 * interpolation. The filter designs here serve the measurements too, and Measure gathers the
 * results into one record. Silence yields fixed floor values instead of the logarithm of zero.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace songsynth {
namespace {

constexpr double kPi = std::numbers::pi;

// The two stages of the K-weighting: a shelf that lifts the highs by 4 dB, as a head does, and a
// high-pass near 38 Hz. Derived for any rate from the analogue prototypes.
struct KWeighting {
    Biquad shelf, highPass;
    explicit KWeighting(double rate) {
        {
            // The shelf leaves the lowest frequencies at gain 1 and lifts the highest by `vh`,
            // about 1.585. The tangent makes up for the bilinear transform's bending of the
            // frequency scale.
            const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
            const double k = std::tan(kPi * f0 / rate);
            const double vh = std::pow(10.0, gain / 20.0), vb = std::pow(vh, 0.4996667741545416);
            const double a0 = 1.0 + k / q + k * k;
            shelf.b0 = (vh + vb * k / q + k * k) / a0;
            shelf.b1 = 2.0 * (k * k - vh) / a0;
            shelf.b2 = (vh - vb * k / q + k * k) / a0;
            shelf.a1 = 2.0 * (k * k - 1.0) / a0;
            shelf.a2 = (1.0 - k / q + k * k) / a0;
        }
        {
            const double f0 = 38.13547087602444, q = 0.5003270373238773;
            const double k = std::tan(kPi * f0 / rate);
            const double a0 = 1.0 + k / q + k * k;
            // These sum to zero, so a constant offset is removed. They are not divided by `a0`, as
            // in the loudness standard, which leaves a gain of about 1.005 at 48 kHz in the highs.
            highPass.b0 = 1.0;
            highPass.b1 = -2.0;
            highPass.b2 = 1.0;
            highPass.a1 = 2.0 * (k * k - 1.0) / a0;
            highPass.a2 = (1.0 - k / q + k * k) / a0;
        }
    }
    double Process(double x) { return highPass.Process(shelf.Process(x)); }
};

// Mean K-weighted power of both channels summed, per 100 ms step.
// `before`: filters applied first, in order, to each channel.
std::vector<double> StepPowers(const std::vector<float>& stereo, int rate, const std::vector<Biquad>& before = {}) {
    // Filters remember past samples, so each channel needs its own set, including its own copies
    // of `before`.
    KWeighting left(rate), right(rate);
    std::vector<Biquad> beforeLeft = before, beforeRight = before;
    // 4410 frames at 44.1 kHz. The rate must be at least 10, or the step would be zero.
    const size_t frames = stereo.size() / 2, step = static_cast<size_t>(rate / 10);
    std::vector<double> powers;
    powers.reserve(frames / step + 1);
    double sum = 0.0;
    size_t inStep = 0;
    for (size_t i = 0; i < frames; ++i) {
        double l = stereo[2 * i], r = stereo[2 * i + 1];
        for (size_t k = 0; k < before.size(); ++k) {
            l = beforeLeft[k].Process(l);
            r = beforeRight[k].Process(r);
        }
        l = left.Process(l);
        r = right.Process(r);
        sum += l * l + r * r;
        if (++inStep == step) {
            powers.push_back(sum / static_cast<double>(step));
            sum = 0.0;
            inStep = 0;
        }
    }
    // An unfinished last step is kept only when there are fewer than four whole ones, and is
    // averaged over its own frames: 250 ms gives three powers, the third from 50 ms.
    if (powers.size() < 4 && inStep > 0) powers.push_back(sum / static_cast<double>(inStep));
    return powers;
}

double PowerToLufs(double power) {
    return power > 0.0 ? -0.691 + 10.0 * std::log10(power) : -100.0;
}

// Gated loudness from the 100 ms powers, with -100 standing for silence.
double GatedLufs(const std::vector<double>& steps) {
    // A sound shorter than one block (an effect) is measured whole.
    if (steps.size() < 4) {
        double sum = 0.0;
        for (double p : steps) sum += p;
        return steps.empty() ? -100.0 : PowerToLufs(sum / static_cast<double>(steps.size()));
    }
    std::vector<double> blocks;
    // Blocks last 400 ms and start 100 ms apart, so one second, ten steps, gives seven blocks.
    for (size_t i = 3; i < steps.size(); ++i) blocks.push_back(0.25 * (steps[i] + steps[i - 1] + steps[i - 2] + steps[i - 3]));
    // Averages power, not decibels, over the blocks louder than `gate`; 0 when none is.
    auto meanAbove = [&](double gate) {
        double sum = 0.0;
        int count = 0;
        for (double b : blocks) {
            if (PowerToLufs(b) > gate) {
                sum += b;
                ++count;
            }
        }
        return count ? sum / count : 0.0;
    };
    const double ungated = meanAbove(-70.0);
    if (ungated <= 0.0) return -100.0;
    // The second gate lies 10 below the first mean. With half the blocks at -20 and half at -40,
    // the first mean is about -23, the gate -33, and the result -20.
    return PowerToLufs(meanAbove(PowerToLufs(ungated) - 10.0));
}

// Interpolation filters of the oversampling: a Hann-windowed sinc per phase, 16 taps, unity at DC.
constexpr int kTaps = 16, kPhases = 4;
// Row 0 stays zero and is not used, since phase 0 is the sample itself.
struct Interpolator {
    float taps[kPhases][kTaps] = {};
    Interpolator() {
        double weights[kTaps];
        for (int p = 1; p < kPhases; ++p) {
            double sum = 0.0;
            for (int k = 0; k < kTaps; ++k) {
                // Distance of tap k from a point p/4 of a sample after tap 7. With p from 1 to 3
                // it is never zero, so the sinc needs no special case.
                const double u = static_cast<double>(k - kTaps / 2 + 1) - static_cast<double>(p) / kPhases;
                const double sinc = std::sin(kPi * u) / (kPi * u);
                const double window = 0.5 * (1.0 + std::cos(kPi * u / (kTaps / 2 + 0.5)));
                weights[k] = sinc * window;
                sum += weights[k];
            }
            for (int k = 0; k < kTaps; ++k) taps[p][k] = static_cast<float>(weights[k] / sum);
        }
    }
};

}  // namespace

// The designs return b0, b1, b2, a1, a2, already divided by a0. This one has gain 1 at zero
// frequency and gain `q` at `hz`, so 0.7071 means 3 dB down there.
Biquad Biquad::LowPass(double hz, double q, double rate) {
    const double w = 2.0 * kPi * hz / rate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    return {(1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

// Mirror of LowPass: nothing passes at zero frequency, and the gain at `hz` is again `q`.
Biquad Biquad::HighPass(double hz, double q, double rate) {
    const double w = 2.0 * kPi * hz / rate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    return {(1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

// `a` carries half the decibels because numerator and denominator each contribute it once at `hz`:
// for 6 dB, 1.41 squared gives 2. With 0 dB both sides match and the signal passes unchanged.
Biquad Biquad::Peak(double hz, double q, double gainDb, double rate) {
    const double a = std::pow(10.0, gainDb / 40.0), w = 2.0 * kPi * hz / rate;
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha / a;
    return {(1.0 + alpha * a) / a0, -2.0 * c / a0, (1.0 - alpha * a) / a0, -2.0 * c / a0, (1.0 - alpha / a) / a0};
}

// The full gain applies at the bottom, half its decibels at `hz`, and none at the top.
Biquad Biquad::LowShelf(double hz, double gainDb, double rate) {
    const double a = std::pow(10.0, gainDb / 40.0), w = 2.0 * kPi * hz / rate;
    const double c = std::cos(w), alpha = std::sin(w) / 2.0 * std::sqrt(2.0), s = 2.0 * std::sqrt(a) * alpha;
    const double a0 = (a + 1.0) + (a - 1.0) * c + s;
    return {a * ((a + 1.0) - (a - 1.0) * c + s) / a0, 2.0 * a * ((a - 1.0) - (a + 1.0) * c) / a0,
            a * ((a + 1.0) - (a - 1.0) * c - s) / a0, -2.0 * ((a - 1.0) + (a + 1.0) * c) / a0,
            ((a + 1.0) + (a - 1.0) * c - s) / a0};
}

// LowShelf turned round: the lows keep gain 1 and the top gets the full gain.
Biquad Biquad::HighShelf(double hz, double gainDb, double rate) {
    const double a = std::pow(10.0, gainDb / 40.0), w = 2.0 * kPi * hz / rate;
    const double c = std::cos(w), alpha = std::sin(w) / 2.0 * std::sqrt(2.0), s = 2.0 * std::sqrt(a) * alpha;
    const double a0 = (a + 1.0) - (a - 1.0) * c + s;
    return {a * ((a + 1.0) + (a - 1.0) * c + s) / a0, -2.0 * a * ((a - 1.0) + (a + 1.0) * c) / a0,
            a * ((a + 1.0) + (a - 1.0) * c - s) / a0, 2.0 * ((a - 1.0) - (a + 1.0) * c) / a0,
            ((a + 1.0) - (a - 1.0) * c - s) / a0};
}

// The floor meets the curve, as 1e-10 is exactly -200 dB.
double ToDb(double linear) {
    return linear > 1e-10 ? 20.0 * std::log10(linear) : -200.0;
}

double IntegratedLufs(const std::vector<float>& stereo, int rate) {
    return GatedLufs(StepPowers(stereo, rate));
}

// A plain mean without gates, so pauses inside the span pull the result down. The filters start
// afresh at `from`.
double LoudnessBetween(const std::vector<float>& stereo, int rate, double from, double to) {
    // Doubling after the cut to whole frames keeps the index even, so the part begins on a left
    // sample: 0.5 s at 44.1 kHz is frame 22050, index 44100.
    const size_t first = static_cast<size_t>(std::max(0.0, from) * rate) * 2;
    const size_t last = std::min(stereo.size(), static_cast<size_t>(std::max(0.0, to) * rate) * 2);
    if (last <= first) return -100.0;
    const std::vector<float> part(stereo.begin() + static_cast<std::ptrdiff_t>(first),
                                  stereo.begin() + static_cast<std::ptrdiff_t>(last));
    const std::vector<double> steps = StepPowers(part, rate);
    double sum = 0.0;
    for (double p : steps) sum += p;
    return steps.empty() ? -100.0 : PowerToLufs(sum / static_cast<double>(steps.size()));
}

// For each frame, the largest magnitude in either channel among the sample and the three points
// interpolated between it and the next.
std::vector<float> PeakEnvelope(const std::vector<float>& stereo) {
    static const Interpolator filter;
    const size_t frames = stereo.size() / 2;
    std::vector<float> peak(frames, 0.0f);
    // One channel at a time, padded with silence, so the inner loop runs without bounds checks.
    constexpr size_t kPad = kTaps;
    // The taps reach 7 samples back and 8 ahead, so 16 of padding covers both ends.
    std::vector<float> channel(frames + 2 * kPad, 0.0f);
    for (size_t c = 0; c < 2; ++c) {
        for (size_t i = 0; i < frames; ++i) channel[kPad + i] = stereo[2 * i + c];
        for (size_t i = 0; i < frames; ++i) {
            // Places x[7] on frame i, matching the tap distances in Interpolator.
            const float* x = &channel[kPad + i - kTaps / 2 + 1];
            float m = std::fabs(x[kTaps / 2 - 1]);
            for (int p = 1; p < kPhases; ++p) {
                float y = 0.0f;
                for (int k = 0; k < kTaps; ++k) y += filter.taps[p][k] * x[k];
                m = std::max(m, std::fabs(y));
            }
            peak[i] = std::max(peak[i], m);
        }
    }
    return peak;
}

double TruePeakLinear(const std::vector<float>& stereo) {
    const std::vector<float> peak = PeakEnvelope(stereo);
    return peak.empty() ? 0.0 : *std::max_element(peak.begin(), peak.end());
}

Measurement Measure(const std::vector<float>& stereo, int rate) {
    Measurement m;
    m.lufs = IntegratedLufs(stereo, rate);
    m.truePeak = ToDb(TruePeakLinear(stereo));
    for (float v : stereo) m.clipped += std::fabs(v) > 1.0f ? 1 : 0;
    // Two stages make it 24 dB an octave, about what a small speaker's roll-off is.
    const Biquad phone = Biquad::HighPass(500.0, 0.7071, rate);
    // The two high-pass stages run before the K-weighting; together they are 6 dB down at 500 Hz.
    m.phoneLufs = GatedLufs(StepPowers(stereo, rate, {phone, phone}));
    // Bands: 4th-order crossovers (two Butterworth stages each).
    const std::array<double, 3> edges = {250.0, 2000.0, 6000.0};
    std::array<double, 4> energy{};
    for (int c = 0; c < 2; ++c) {
        // Declared inside the loop so the second channel starts with clean filter state.
        std::array<Biquad, 6> low, high;
        for (size_t e = 0; e < 3; ++e) {
            low[2 * e] = low[2 * e + 1] = Biquad::LowPass(edges[e], 0.7071, rate);
            high[2 * e] = high[2 * e + 1] = Biquad::HighPass(edges[e], 0.7071, rate);
        }
        for (size_t i = static_cast<size_t>(c); i < stereo.size(); i += 2) {
            const double x = stereo[i];
            // The bands split as a tree: what lies above 250 Hz is split at 2 kHz, and the upper
            // part of that at 6 kHz. Each filter pair is used once per sample, which keeps its
            // history to a single signal.
            const double below250 = low[1].Process(low[0].Process(x));
            const double above250 = high[1].Process(high[0].Process(x));
            const double mid = low[3].Process(low[2].Process(above250));
            const double above2k = high[3].Process(high[2].Process(above250));
            const double presence = low[5].Process(low[4].Process(above2k));
            const double air = high[5].Process(high[4].Process(above2k));
            energy[0] += below250 * below250;
            energy[1] += mid * mid;
            energy[2] += presence * presence;
            energy[3] += air * air;
        }
    }
    double total = 0.0;
    for (double e : energy) total += e;
    // Counts the samples of both channels, so a level is the mean power per sample; at least 1 for
    // empty input.
    const double samples = std::max<double>(1.0, static_cast<double>(stereo.size()));
    for (size_t b = 0; b < 4; ++b) {
        // Shares add up to 1, or are all 0 in silence, where the levels below stop at -200 dB.
        m.bandShare[b] = total > 0.0 ? energy[b] / total : 0.0;
        m.bandLevel[b] = 10.0 * std::log10(std::max(1e-20, energy[b] / samples));
    }
    return m;
}

}  // namespace songsynth
