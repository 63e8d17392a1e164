// The frequency spectrum of a block of samples, as the spectrum bars read it.
#pragma once

#include <vector>

struct kiss_fftr_state;

namespace zuv {

class Spectrum {
public:
    Spectrum() = default;
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    // Real FFT of 2 * bins samples under a rectangular window; out[k] = |X[k]| / (2 * bins) for
    // k < bins, bin k covering k * rate / (2 * bins) Hz. With that scale a sine of amplitude A centred
    // on a bin reads A / 2 there, so a full-scale sine peaks near 0.5. Allocates only when bins changes.
    void Compute(const float* samples, int bins, float* out);

private:
    int size = 0;  // FFT size, 2 * bins
    kiss_fftr_state* config = nullptr;
    std::vector<float> input;
    std::vector<float> output;  // size / 2 + 1 complex values as (re, im) pairs
};

}  // namespace zuv
