/*
 * Renders an effect description into one mono buffer by adding its layers, each an oscillator or
 * noise run through an optional filter and an envelope, then limiting the sum. A layer must give
 * its length, while its other fields have defaults. The layers draw noise from one seeded source
 * in turn, so reordering noise layers changes the sound.
 */
#include "Effects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Dsp.h"
#include "Song.h"

namespace songsynth {

std::vector<float> RenderEffect(const nlohmann::json& effect, uint64_t seed) {
    double end = 0.0;
    for (const auto& layer : effect.at("layers"))
        end = std::max(end, layer.value("at", 0.0) + layer.at("length").get<double>());
    // The extra frame leaves room for rounding each layer's start.
    std::vector<float> out(static_cast<size_t>(std::ceil(end * kRate)) + 1, 0.0f);
    Random rnd(seed);
    for (const auto& layer : effect.at("layers")) {
        const std::string wave = layer.value("wave", std::string("sine"));
        const double from = layer.value("from", 440.0), to = layer.value("to", from);
        const double at = layer.value("at", 0.0), length = layer.at("length").get<double>();
        const double attack = layer.value("attack", 0.002), decay = layer.value("decay", 0.0);
        const double gain = layer.value("gain", 0.3), cutoff = layer.value("cutoff", 0.0);
        const std::string filterMode = layer.value("filter", std::string("low"));
        const int mode = filterMode == "high" ? 2 : filterMode == "band" ? 1 : 0;
        Filter filter;
        double phase = 0.0;
        const auto start = static_cast<size_t>(std::llround(at * kRate));
        for (size_t i = 0; i < static_cast<size_t>(length * kRate) && start + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Equal times give equal ratios: 400 to 100 Hz passes 200 halfway. Both pitches must
            // be positive.
            const double hz = from * std::pow(to / from, t / length);  // an even glide in pitch
            const double dt = hz / kRate;
            phase = std::fmod(phase + dt, 1.0);
            double v;
            if (wave == "noise")
                v = rnd.Signed();
            else if (wave == "square")
                v = Square(phase, dt);
            else if (wave == "saw")
                v = Saw(phase, dt);
            else if (wave == "triangle")
                v = Triangle(phase);
            else
                v = std::sin(kTwoPi * phase);
            if (cutoff > 0.0) v = filter.Process(v, cutoff, kRate, 0.9, mode);
            double env = decay > 0.0 ? std::exp(-t / decay) : 1.0;
            if (t < attack) env *= t / attack;
            // The last 5 ms fade to silence to avoid a click; layers under 25 ms fade over a fifth
            // of their length, so 10 ms gives 2 ms.
            const double fade = std::min(0.005, length * 0.2);
            if (t > length - fade) env *= (length - t) / fade;
            out[start + i] += static_cast<float>(v * env * gain);
        }
    }
    // Overlapping layers may add up past 1; tanh bends them back within it and barely alters quiet
    // sound (0.3 becomes 0.291).
    for (float& v : out) v = std::tanh(v);
    return out;
}

}  // namespace songsynth
