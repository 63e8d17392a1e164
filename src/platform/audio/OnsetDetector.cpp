#include "platform/audio/OnsetDetector.h"

#include <aubio/aubio.h>

namespace zuv {
namespace {

// Analysis windows and steps in samples: about 23 ms and 5.8 ms for the onsets at 44.1 kHz; the
// tempo's steps are twice as long (a beat spans many of them), which halves its cost.
constexpr uint_t kOnsetWindow = 1024, kOnsetHop = 256;
constexpr uint_t kTempoWindow = 1024, kTempoHop = 512;

}  // namespace

struct OnsetDetector::Aubio {
    aubio_onset_t* onset = nullptr;
    aubio_tempo_t* tempo = nullptr;
    fvec_t* onsetIn = nullptr;
    fvec_t* tempoIn = nullptr;
    fvec_t* out = nullptr;
    fvec_t* beat = nullptr;
    uint_t onsetFilled = 0, tempoFilled = 0;  // samples waiting for a full step
    ~Aubio() {
        if (onset) del_aubio_onset(onset);
        if (tempo) del_aubio_tempo(tempo);
        if (onsetIn) del_fvec(onsetIn);
        if (tempoIn) del_fvec(tempoIn);
        if (out) del_fvec(out);
        if (beat) del_fvec(beat);
    }
};

OnsetDetector::OnsetDetector(int frequency, double minGap) : aubio(std::make_unique<Aubio>()), minGap(minGap) {
    if (frequency < 4000) return;
    const auto rate = static_cast<uint_t>(frequency);
    // Lower rates take shorter windows, so that the steps stay as short in time.
    const uint_t scale = frequency >= 32000 ? 1 : frequency >= 16000 ? 2 : 4;
    aubio->onset = new_aubio_onset(const_cast<char_t*>("default"), kOnsetWindow / scale, kOnsetHop / scale, rate);
    aubio->tempo = new_aubio_tempo(const_cast<char_t*>("default"), kTempoWindow / scale, kTempoHop / scale, rate);
    aubio->onsetIn = new_fvec(kOnsetHop / scale);
    aubio->tempoIn = new_fvec(kTempoHop / scale);
    aubio->out = new_fvec(1);
    aubio->beat = new_fvec(1);
    if (aubio->onset) aubio_onset_set_minioi_s(aubio->onset, static_cast<smpl_t>(minGap));
}

OnsetDetector::~OnsetDetector() = default;

bool OnsetDetector::ok() const {
    return aubio->onset && aubio->tempo && aubio->onsetIn && aubio->tempoIn && aubio->out && aubio->beat;
}

void OnsetDetector::Feed(const float* mono, size_t count) {
    if (!ok()) return;
    Aubio& a = *aubio;
    for (size_t i = 0; i < count; ++i) {
        a.onsetIn->data[a.onsetFilled++] = mono[i];
        a.tempoIn->data[a.tempoFilled++] = mono[i];
        if (a.onsetFilled == a.onsetIn->length) AnalyseOnsets();
        if (a.tempoFilled == a.tempoIn->length) AnalyseTempo();
    }
}

void OnsetDetector::AnalyseOnsets() {
    aubio->onsetFilled = 0;
    aubio_onset_do(aubio->onset, aubio->onsetIn, aubio->out);
    if (aubio->out->data[0] != 0) {
        double t = aubio_onset_get_last_s(aubio->onset);
        if (onsets.empty() || t - onsets.back() >= minGap) {
            onsets.push_back(t);
            strengths.push_back(static_cast<float>(aubio_onset_get_descriptor(aubio->onset)));
        }
    }
}

void OnsetDetector::AnalyseTempo() {
    aubio->tempoFilled = 0;
    aubio_tempo_do(aubio->tempo, aubio->tempoIn, aubio->beat);
    if (aubio->beat->data[0] != 0) beats.push_back(aubio_tempo_get_last_s(aubio->tempo));
}

std::vector<double> OnsetDetector::Finish() {
    if (!ok()) return {};
    // The last step, filled up with silence.
    for (uint_t i = aubio->onsetFilled; i < aubio->onsetIn->length; ++i) aubio->onsetIn->data[i] = 0;
    AnalyseOnsets();
    return std::move(onsets);
}

double OnsetDetector::Bpm() const {
    if (!ok() || aubio_tempo_get_confidence(aubio->tempo) <= 0) return 0;
    return aubio_tempo_get_bpm(aubio->tempo);
}

}  // namespace zuv
