#include "platform/audio/Limiter.h"

#include <cmath>

namespace zuv {

float Limiter::Shape(float sample) {
    const float size = std::fabs(sample);
    if (size <= kKnee) return sample;
    // tanh leaves the knee with slope 1, so the bend itself adds no edge to the wave.
    constexpr float room = kCeiling - kKnee;
    const float bent = kKnee + room * std::tanh((size - kKnee) / room);
    // In float a very loud peak would round up to the ceiling itself.
    const float limited = std::fmin(bent, std::nextafter(kCeiling, 0.0f));
    return sample < 0 ? -limited : limited;
}

void Limiter::Process(float* samples, int count) {
    for (int i = 0; i < count; ++i) samples[i] = Shape(samples[i]);
}

}  // namespace zuv
