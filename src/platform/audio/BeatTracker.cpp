#include "platform/audio/BeatTracker.h"

#include <cmath>

#include "platform/audio/AubioLibrary.h"

namespace zuv {
namespace {

// About 23 ms windows every 5.8 ms: a beat placed to within a step is well inside what a player
// can tell.
constexpr uint_t kWindow = 1024, kHop = 256;
// The kick drum's band: below about 120 Hz, two one-pole low-passes deep.
constexpr double kLowHz = 120;

}  // namespace

struct BeatTracker::Aubio {
    const AubioLibrary* lib = AubioLibrary::Get();
    aubio_tempo_t* tempo = nullptr;
    aubio_onset_t* onset = nullptr;
    fvec_t* step = nullptr;
    fvec_t* out = nullptr;
    uint_t filled = 0;
    // Linear interpolation to the analysis rate: `prev` is the last sample in, `at` where the next
    // sample out lies past it, in samples in.
    double ratio = 1, at = 1;
    float prev = 0;
    // The low band and its level over the step.
    float low1 = 0, low2 = 0, lowCoef = 0;
    double lowSquares = 0, lastLow = 0;

    bool ok() const { return lib && tempo && onset && step && out; }
    ~Aubio() {
        if (!lib) return;
        if (tempo) lib->del_aubio_tempo(tempo);
        if (onset) lib->del_aubio_onset(onset);
        if (step) lib->del_fvec(step);
        if (out) lib->del_fvec(out);
    }
};

BeatTracker::BeatTracker(int frequency, double minGap) : aubio(std::make_unique<Aubio>()) {
    Aubio& a = *aubio;
    if (frequency < 4000 || !a.lib) return;
    a.ratio = static_cast<double>(frequency) / kRate;
    a.tempo = a.lib->new_aubio_tempo("default", kWindow, kHop, kRate);
    a.onset = a.lib->new_aubio_onset("default", kWindow, kHop, kRate);
    if (a.onset) a.lib->aubio_onset_set_minioi_s(a.onset, static_cast<smpl_t>(minGap));
    a.step = a.lib->new_fvec(kHop);
    a.out = a.lib->new_fvec(2);
    a.lowCoef = static_cast<float>(std::exp(-2 * M_PI * kLowHz / kRate));
}

BeatTracker::~BeatTracker() = default;

std::string BeatTracker::Unavailable() {
    return AubioLibrary::Get() ? std::string() : AubioLibrary::loadError();
}

bool BeatTracker::ok() const {
    return aubio->ok();
}

double BeatTracker::StepSeconds() const {
    return static_cast<double>(kHop) / kRate;
}

void BeatTracker::Feed(const float* mono, size_t count) {
    if (!ok()) return;
    Aubio& a = *aubio;
    if (a.ratio == 1) {
        for (size_t i = 0; i < count; ++i) Take(mono[i]);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const float x = mono[i];
        while (a.at <= 1) {
            Take(a.prev + (x - a.prev) * static_cast<float>(a.at));
            a.at += a.ratio;
        }
        a.at -= 1;
        a.prev = x;
    }
}

void BeatTracker::Take(float sample) {
    Aubio& a = *aubio;
    a.low1 = (1 - a.lowCoef) * sample + a.lowCoef * a.low1;
    a.low2 = (1 - a.lowCoef) * a.low1 + a.lowCoef * a.low2;
    a.lowSquares += static_cast<double>(a.low2) * a.low2;
    a.step->data[a.filled++] = sample;
    if (a.filled == kHop) Step();
}

void BeatTracker::Step() {
    Aubio& a = *aubio;
    a.filled = 0;
    a.lib->aubio_tempo_do(a.tempo, a.step, a.out);
    if (a.out->data[0] != 0) beats.push_back(a.lib->aubio_tempo_get_last_s(a.tempo));
    a.lib->aubio_onset_do(a.onset, a.step, a.out);
    if (a.out->data[0] != 0) {
        const double t = a.lib->aubio_onset_get_last_s(a.onset);
        if (onsets.empty() || t > onsets.back()) onsets.push_back(t);
    }
    attack.push_back(a.lib->aubio_onset_get_descriptor(a.onset));
    const double level = std::sqrt(a.lowSquares / kHop);
    lowRise.push_back(static_cast<float>(std::max(0.0, level - a.lastLow)));
    a.lastLow = level;
    a.lowSquares = 0;
}

void BeatTracker::Finish() {
    if (!ok()) return;
    // The last step, filled up with silence.
    do Take(0);
    while (aubio->filled != 0);
}

}  // namespace zuv
