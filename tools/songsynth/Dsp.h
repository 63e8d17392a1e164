// Building blocks of the synthesizer: a seeded random source, band-limited oscillators, a filter.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace songsynth {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// splitmix64: the same numbers on every machine, unlike the standard distributions.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t Next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double Signed() { return 2.0 * Unit() - 1.0; }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state;
};

// Smooths the jump of a saw or square so high notes do not alias into noise.
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

inline double Saw(double phase, double dt) {
    return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
}

inline double Square(double phase, double dt) {
    double v = phase < 0.5 ? 1.0 : -1.0;
    v += PolyBlep(phase, dt);
    v -= PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
    return v;
}

inline double Triangle(double phase) {
    return 1.0 - 4.0 * std::fabs(phase - 0.5);
}

// Chamberlin state-variable filter: low-, band- and high-pass from one structure.
struct Filter {
    double low = 0.0, band = 0.0;
    double Process(double in, double cutoff, double rate, double resonance, int mode) {
        // 2 sin(pi fc / fs) ~ 2 pi fc / fs below fs / 6: within 4 %, and no sine per sample.
        const double f = 2.0 * std::numbers::pi * std::fmin(cutoff, rate * 0.16) / rate;
        const double q = 1.0 / std::fmax(resonance, 0.5);
        low += f * band;
        const double high = in - low - q * band;
        band += f * high;
        return mode == 0 ? low : mode == 1 ? band : high;
    }
};

inline double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

}  // namespace songsynth
