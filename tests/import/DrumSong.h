// Songs whose every beat is known, made sample by sample for the import's tests: a kick on each
// beat, hats between them or swung, a snare on the backbeat, a change of tempo, a noise floor.
#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace drumsong {

constexpr int kRate = 44100;

struct Drums {
    double seconds = 40;
    std::vector<double> beats;  // where the kick is, and what a player follows
    std::vector<float> mono;
};

inline void Kick(std::vector<float>& s, double at, float gain, int rate) {
    const auto from = static_cast<size_t>(at * rate);
    for (size_t i = 0; i < static_cast<size_t>(rate / 4) && from + i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double phase = 2 * M_PI * (50 * t + (100.0 / 30) * (1 - std::exp(-30 * t)));
        s[from + i] += gain * static_cast<float>(std::exp(-12 * t) * std::sin(phase));
    }
}

inline void Hat(std::vector<float>& s, double at, float gain, std::mt19937& noise, int rate) {
    std::uniform_real_distribution<float> white(-1, 1);
    const auto from = static_cast<size_t>(at * rate);
    float last = 0;
    for (size_t i = 0; i < static_cast<size_t>(rate / 20) && from + i < s.size(); ++i) {
        const float x = white(noise);
        s[from + i] += gain * static_cast<float>(std::exp(-80.0 * static_cast<double>(i) / rate)) * (x - last);
        last = x;  // the difference of white noise: bright, as a hat is
    }
}

struct Pattern {
    const char* name;
    double bpm, laterBpm;  // laterBpm: the tempo from half way on
    double hatAt;          // where in the beat the hat falls (0.5 straight, 2/3 swung); 0 for none
    bool snare;            // kick on 1 and 3, a snare on 2 and 4, instead of four kicks
    double noiseDb;        // white noise under it all, dBFS; below -120 for none
};

// `seconds` long, `rate` samples a second, mono.
inline Drums Make(const Pattern& p, double seconds = 40, int rate = kRate) {
    Drums d;
    d.seconds = seconds;
    d.mono.assign(static_cast<size_t>(d.seconds * rate), 0.0f);
    std::mt19937 noise(7);
    int beat = 0;
    for (double t = 0.5; t < d.seconds - 0.5; ++beat) {
        const double period = 60 / (t < d.seconds / 2 ? p.bpm : p.laterBpm);
        d.beats.push_back(t);
        if (!p.snare || beat % 2 == 0)
            Kick(d.mono, t, 0.8f, rate);
        else
            Hat(d.mono, t, 0.6f, noise, rate);  // a snare's noise, struck as hard as the kick
        if (p.hatAt > 0) Hat(d.mono, t + p.hatAt * period, 0.45f, noise, rate);
        t += period;
    }
    if (p.noiseDb > -120) {
        std::normal_distribution<float> white(0, static_cast<float>(std::pow(10, p.noiseDb / 20)));
        for (float& x : d.mono) x += white(noise);
    }
    return d;
}

}  // namespace drumsong
