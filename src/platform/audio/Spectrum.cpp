/*
 * Turns a block of real samples into scaled magnitudes with kissfft, keeping the plan and buffers
 * from call to call.
 */
#include "platform/audio/Spectrum.h"

#include <kiss_fftr.h>

#include <cmath>
#include <cstdlib>

namespace zuv {

static_assert(sizeof(kiss_fft_cpx) == 2 * sizeof(float), "output is stored as float pairs");

Spectrum::~Spectrum() {
    kiss_fftr_free(config);
}

void Spectrum::Compute(const float* samples, int bins, float* out) {
    if (bins <= 0) return;
    // Size starts at 0, so the first call sets up here too; 512 bins make a 1024-sample plan and
    // 513 complex values in 1026 floats.
    if (2 * bins != size) {
        kiss_fftr_free(config);
        size = 2 * bins;
        config = kiss_fftr_alloc(size, 0, nullptr, nullptr);
        input.assign(static_cast<size_t>(size), 0.0f);
        output.assign(static_cast<size_t>(size + 2), 0.0f);
    }
    for (int i = 0; i < size; ++i) input[static_cast<size_t>(i)] = samples[i];
    auto* spectrum = reinterpret_cast<kiss_fft_cpx*>(output.data());
    kiss_fftr(config, input.data(), spectrum);
    const float scale = 1.0f / static_cast<float>(size);
    // The last value, at half the sample rate, is left out.
    for (int k = 0; k < bins; ++k) out[k] = std::hypot(spectrum[k].r, spectrum[k].i) * scale;
}

}  // namespace zuv
