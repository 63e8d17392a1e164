/*
 * Keeps one libebur128 state. Add feeds it block by block, and the readings can be taken at any
 * point, covering all that was added so far. An unsupported format leaves no state: Add then does
 * nothing and the readings are those of silence.
 */
#include "platform/audio/LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace zuv {

struct LoudnessMeter::State {
    ebur128_state* meter = nullptr;
    ~State() {
        if (meter) ebur128_destroy(&meter);
    }
};

LoudnessMeter::LoudnessMeter(int channels, int frequency) : channels(channels) {
    if (channels < 1 || channels > 2 || frequency <= 0) return;
    ebur128_state* meter =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(frequency),
                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (!meter) return;
    // A mono clip sounds from both speakers; the standard counts such a channel twice.
    if (channels == 1) ebur128_set_channel(meter, 0, EBUR128_DUAL_MONO);
    state = std::make_unique<State>();
    state->meter = meter;
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::Add(const float* interleaved, size_t frames) {
    if (state && frames > 0) ebur128_add_frames_float(state->meter, interleaved, frames);
}

double LoudnessMeter::Integrated() const {
    double lufs = kSilent;
    // libebur128 reports minus infinity when nothing passed its gate; like a failed call, that
    // reads as kSilent.
    if (!state || ebur128_loudness_global(state->meter, &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
        return kSilent;
    return std::max(lufs, kSilent);
}

double LoudnessMeter::TruePeak() const {
    double peak = 0;
    for (int c = 0; state && c < channels; ++c) {
        double channelPeak = 0;
        if (ebur128_true_peak(state->meter, static_cast<unsigned>(c), &channelPeak) == EBUR128_SUCCESS)
            peak = std::max(peak, channelPeak);
    }
    // The peak is linear, 1.0 being full scale: 0.5 gives 20 * log10(0.5), about -6.02. Zero is
    // kept from log10.
    return peak > 0 ? std::max(20.0 * std::log10(peak), kSilent) : kSilent;
}

double LoudnessMeter::GainToTarget() const {
    const double lufs = Integrated();
    // -20 LUFS gives +6 dB, -9 gives -5.
    return lufs > kSilent ? kTarget - lufs : 0.0;
}

}  // namespace zuv
