#include "Mastering.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "Loudness.h"

namespace songsynth {

void Equalize(std::vector<float>& stereo, int rate) {
    // Two stages of 35 Hz high-pass: nothing a speaker can play lives there, only headroom is lost.
    const std::vector<Biquad> chain = {Biquad::HighPass(35.0, 0.7071, rate), Biquad::HighPass(35.0, 0.7071, rate),
                                       Biquad::LowShelf(180.0, -6.0, rate), Biquad::Peak(3500.0, 0.8, 3.5, rate),
                                       Biquad::HighShelf(8000.0, 1.5, rate)};
    for (int c = 0; c < 2; ++c) {
        std::vector<Biquad> filters = chain;
        for (size_t i = static_cast<size_t>(c); i < stereo.size(); i += 2) {
            double v = stereo[i];
            for (Biquad& f : filters) v = f.Process(v);
            stereo[i] = static_cast<float>(v);
        }
    }
}

double Limit(std::vector<float>& stereo, int rate, double ceiling) {
    const std::vector<float> peak = PeakEnvelope(stereo);
    const size_t n = peak.size();
    if (n == 0) return 0.0;
    const auto ahead = static_cast<size_t>(std::max(1, rate / 200));  // 5 ms
    // The gain each frame may have at most, then the least of it over the look-ahead window.
    std::vector<double> held(n);
    std::deque<size_t> window;  // frames with rising allowed gain, front = least
    auto allowed = [&](size_t i) { return peak[i] > ceiling ? ceiling / peak[i] : 1.0; };
    for (size_t k = n; k-- > 0;) {
        while (!window.empty() && allowed(window.back()) >= allowed(k)) window.pop_back();
        window.push_back(k);
        while (window.front() >= k + ahead) window.pop_front();
        held[k] = allowed(window.front());
    }
    // Instant fall, slow recovery; then a moving average over the look-ahead smooths the fall into a
    // 5 ms ramp that still reaches every peak's gain in time.
    const double release = 1.0 - std::exp(-1.0 / (0.08 * rate));
    double g = held[0];
    for (size_t i = 0; i < n; ++i) {
        g = std::min(held[i], g + (1.0 - g) * release);
        held[i] = g;
    }
    double sum = held[0] * static_cast<double>(ahead), deepest = 1.0;
    for (size_t i = 0; i < n; ++i) {
        sum += held[i] - (i >= ahead ? held[i - ahead] : held[0]);
        const double gain = std::min(1.0, sum / static_cast<double>(ahead));
        deepest = std::min(deepest, gain);
        stereo[2 * i] = static_cast<float>(stereo[2 * i] * gain);
        stereo[2 * i + 1] = static_cast<float>(stereo[2 * i + 1] * gain);
    }
    return -ToDb(deepest);
}

double MasterLoudness(std::vector<float>& stereo, int rate, const MasterTarget& target) {
    const double ceiling = std::pow(10.0, target.ceilingDb / 20.0);
    // The limiter takes a little loudness off the loudest passages: one correction after a first try.
    const double aim = target.lufs + target.trimDb;
    double gainDb = aim - IntegratedLufs(stereo, rate);
    std::vector<float> trial = stereo;
    for (float& v : trial) v = static_cast<float>(v * std::pow(10.0, gainDb / 20.0));
    Limit(trial, rate, ceiling);
    gainDb += aim - IntegratedLufs(trial, rate);
    const auto gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    for (float& v : stereo) v *= gain;
    return Limit(stereo, rate, ceiling);
}

}  // namespace songsynth
