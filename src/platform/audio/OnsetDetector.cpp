#include "platform/audio/OnsetDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AubioLibrary.h"

namespace zuv {
namespace {

// Analysis windows and steps in samples: about 23 ms and 5.8 ms at 44.1 kHz. The tempo reads every
// second step (a beat spans many of them).
constexpr uint_t kWindow = 1024, kHop = 256;
// aubio's tuning of its default onset function (high-frequency content of log magnitudes) and of
// its tempo tracker (spectral flux).
constexpr smpl_t kOnsetThreshold = 0.058f, kOnsetCompression = 1.0f, kOnsetSilence = -70.0f;
constexpr smpl_t kTempoThreshold = 0.3f, kTempoSilence = -90.0f;
constexpr double kOnsetDelayHops = 4.3;  // how late the peak picker confirms an onset
constexpr double kTempoSeconds = 5.8;    // the span the beat tracker looks at

uint_t Round(smpl_t x) {
    return static_cast<uint_t>(std::floor(static_cast<double>(x) + 0.5));
}

// A view of `length` samples for aubio's functions that read a vector.
fvec_t View(float* data, uint_t length) {
    return fvec_t{length, data};
}

}  // namespace

// One spectrum per step serves both analyses: the onsets read each, the tempo every second one (the
// same window a tempo tracker stepping twice as far would see). Only magnitudes are computed.
struct OnsetDetector::Aubio {
    const AubioLibrary* lib = AubioLibrary::Get();
    uint_t window = 0, hop = 0, rate = 0;
    std::vector<float> recent;  // the last `window` samples; the newest step fills its end
    uint_t filled = 0;          // samples of the newest step so far
    uint_t steps = 0;           // steps analysed
    aubio_fft_t* fft = nullptr;
    fvec_t* weights = nullptr;
    fvec_t* frame = nullptr;
    fvec_t* complex = nullptr;
    cvec_t* grain = nullptr;
    fvec_t* value = nullptr;
    fvec_t* peak = nullptr;

    // Onsets, as aubio's onset object finds them.
    aubio_specdesc_t* hfc = nullptr;
    aubio_peakpicker_t* onsetPicker = nullptr;
    uint_t minGap = 0, delay = 0, onsetFrames = 0, lastOnset = 0;
    smpl_t descriptor = 0;

    // Beats, as aubio's tempo object finds them.
    aubio_specdesc_t* flux = nullptr;
    aubio_peakpicker_t* tempoPicker = nullptr;
    aubio_beattracking_t* tracker = nullptr;
    fvec_t* flow = nullptr;    // thresholded flux of the tracker's span
    fvec_t* tactus = nullptr;  // the tracker's predicted beats in the coming steps
    uint_t span = 0, stride = 0, tempoFrames = 0, lastBeat = 0;
    int blockpos = 0;

    bool ok() const {
        return lib && fft && weights && frame && complex && grain && value && peak && hfc && onsetPicker &&
               flux && tempoPicker && tracker && flow && tactus;
    }
    ~Aubio() {
        if (!lib) return;
        if (fft) lib->del_aubio_fft(fft);
        for (fvec_t* v : {weights, frame, complex, value, peak, flow, tactus})
            if (v) lib->del_fvec(v);
        if (grain) lib->del_cvec(grain);
        if (hfc) lib->del_aubio_specdesc(hfc);
        if (flux) lib->del_aubio_specdesc(flux);
        if (onsetPicker) lib->del_aubio_peakpicker(onsetPicker);
        if (tempoPicker) lib->del_aubio_peakpicker(tempoPicker);
        if (tracker) lib->del_aubio_beattracking(tracker);
    }
};

OnsetDetector::OnsetDetector(int frequency, double minGap)
    : aubio(std::make_unique<Aubio>()), minGap(minGap) {
    Aubio& a = *aubio;
    if (frequency < 4000 || !a.lib) return;
    // Lower rates take shorter windows, so that the steps stay as short in time.
    const uint_t scale = frequency >= 32000 ? 1 : frequency >= 16000 ? 2 : 4;
    a.rate = static_cast<uint_t>(frequency);
    a.window = kWindow / scale;
    a.hop = kHop / scale;
    a.recent.assign(a.window, 0.0f);
    a.fft = a.lib->new_aubio_fft(a.window);
    a.weights = a.lib->new_aubio_window(const_cast<char_t*>("hanningz"), a.window);
    a.frame = a.lib->new_fvec(a.window);
    a.complex = a.lib->new_fvec(a.window);
    a.grain = a.lib->new_cvec(a.window);
    a.value = a.lib->new_fvec(1);
    a.peak = a.lib->new_fvec(1);

    a.hfc = a.lib->new_aubio_specdesc("hfc", a.window);
    a.onsetPicker = a.lib->new_aubio_peakpicker();
    if (a.onsetPicker) a.lib->aubio_peakpicker_set_threshold(a.onsetPicker, kOnsetThreshold);
    a.minGap = Round(static_cast<smpl_t>(minGap) * static_cast<smpl_t>(a.rate));
    a.delay = static_cast<uint_t>(kOnsetDelayHops * a.hop);

    const uint_t tempoHop = 2 * a.hop;
    a.span = std::max<uint_t>(
        4, a.lib->aubio_next_power_of_two(static_cast<uint_t>(kTempoSeconds * a.rate / tempoHop)));
    a.stride = a.span / 4;
    a.flux = a.lib->new_aubio_specdesc("specflux", a.window);
    a.tempoPicker = a.lib->new_aubio_peakpicker();
    if (a.tempoPicker) a.lib->aubio_peakpicker_set_threshold(a.tempoPicker, kTempoThreshold);
    a.tracker = a.lib->new_aubio_beattracking(a.span, tempoHop, a.rate);
    a.flow = a.lib->new_fvec(a.span);
    a.tactus = a.lib->new_fvec(a.stride);
}

OnsetDetector::~OnsetDetector() = default;

std::string OnsetDetector::Unavailable() {
    return AubioLibrary::Get() ? std::string() : AubioLibrary::loadError();
}

bool OnsetDetector::ok() const {
    return aubio->ok();
}

void OnsetDetector::Feed(const float* mono, size_t count) {
    if (!ok()) return;
    Aubio& a = *aubio;
    while (count > 0) {
        const size_t n = std::min<size_t>(count, a.hop - a.filled);
        std::memcpy(&a.recent[a.window - a.hop + a.filled], mono, n * sizeof(float));
        a.filled += static_cast<uint_t>(n);
        mono += n;
        count -= n;
        if (a.filled == a.hop) Step(true);
    }
}

void OnsetDetector::Step(bool whole) {
    Aubio& a = *aubio;
    // The window's magnitudes; the halves are swapped (zero phase at the centre) as aubio does, so
    // the numbers match its own analysis.
    const uint_t half = a.window / 2;
    for (uint_t i = 0; i < half; ++i) a.frame->data[i + half] = a.recent[i] * a.weights->data[i];
    for (uint_t i = half; i < a.window; ++i) a.frame->data[i - half] = a.recent[i] * a.weights->data[i];
    a.lib->aubio_fft_do_complex(a.fft, a.frame, a.complex);
    a.lib->aubio_fft_get_norm(a.complex, a.grain);
    // The tempo's step spans two of ours and ends with every second one; a step filled up with
    // silence at the end is not one.
    ++a.steps;
    if (whole && a.steps % 2 == 0) AnalyseTempo();
    AnalyseOnsets();  // last: it compresses the magnitudes
    a.filled = 0;
    std::memmove(a.recent.data(), a.recent.data() + a.hop, (a.window - a.hop) * sizeof(float));
}

void OnsetDetector::AnalyseOnsets() {
    Aubio& a = *aubio;
    a.lib->cvec_logmag(a.grain, kOnsetCompression);
    a.lib->aubio_specdesc_do(a.hfc, a.grain, a.value);
    a.descriptor = a.value->data[0];
    a.lib->aubio_peakpicker_do(a.onsetPicker, a.value, a.peak);
    fvec_t step = View(&a.recent[a.window - a.hop], a.hop);
    smpl_t found = a.peak->data[0];
    // The peak is confirmed a few steps late; a new onset must be clear of the last one by the
    // gap, and the song's first sound counts from its start.
    if (found > 0) {
        if (a.lib->aubio_silence_detection(&step, kOnsetSilence) == 1) {
            found = 0;
        } else {
            const uint_t at = a.onsetFrames + Round(found * static_cast<smpl_t>(a.hop));
            if (a.lastOnset + a.minGap < at && !(a.lastOnset > 0 && a.delay > at))
                a.lastOnset = std::max(a.delay, at);
            else
                found = 0;
        }
    } else if (a.onsetFrames <= a.delay && a.lib->aubio_silence_detection(&step, kOnsetSilence) == 0) {
        if (a.onsetFrames == 0 || a.lastOnset + a.minGap < a.onsetFrames) {
            found = 1;
            a.lastOnset = a.onsetFrames + a.delay;
        }
    }
    a.onsetFrames += a.hop;
    if (found == 0) return;
    double t = static_cast<smpl_t>(a.lastOnset - a.delay) / static_cast<smpl_t>(a.rate);
    if (onsets.empty() || t - onsets.back() >= minGap) {
        onsets.push_back(t);
        strengths.push_back(static_cast<float>(a.descriptor));
    }
}

void OnsetDetector::AnalyseTempo() {
    Aubio& a = *aubio;
    const uint_t tempoHop = 2 * a.hop;
    a.lib->aubio_specdesc_do(a.flux, a.grain, a.value);
    if (a.blockpos == static_cast<int>(a.stride) - 1) {
        a.lib->aubio_beattracking_do(a.tracker, a.flow, a.tactus);
        std::memmove(a.flow->data, a.flow->data + a.stride, (a.span - a.stride) * sizeof(smpl_t));
        std::fill(a.flow->data + a.span - a.stride, a.flow->data + a.span, 0.0f);
        a.blockpos = -1;
    }
    ++a.blockpos;
    a.lib->aubio_peakpicker_do(a.tempoPicker, a.value, a.peak);
    a.flow->data[a.span - a.stride + static_cast<uint_t>(a.blockpos)] =
        a.lib->aubio_peakpicker_get_thresholded_input(a.tempoPicker)->data[0];
    fvec_t step = View(&a.recent[a.window - tempoHop], tempoHop);
    // A beat the tracker predicted for this step, where within it; a silent step has none.
    smpl_t within = 0;
    for (uint_t i = 1; static_cast<smpl_t>(i) < a.tactus->data[0]; ++i) {
        const smpl_t predicted = a.tactus->data[i];
        if (static_cast<smpl_t>(a.blockpos) != std::floor(predicted)) continue;
        within = predicted - std::floor(predicted);
        if (a.lib->aubio_silence_detection(&step, kTempoSilence) == 1) within = 0;
        a.lastBeat = a.tempoFrames + Round(within * static_cast<smpl_t>(tempoHop));
    }
    if (within != 0) beats.push_back(static_cast<smpl_t>(a.lastBeat) / static_cast<smpl_t>(a.rate));
    a.tempoFrames += tempoHop;
}

std::vector<double> OnsetDetector::Finish() {
    if (!ok()) return {};
    // The last step, filled up with silence.
    Aubio& a = *aubio;
    std::fill(a.recent.begin() + a.window - a.hop + a.filled, a.recent.end(), 0.0f);
    Step(false);
    return std::move(onsets);
}

double OnsetDetector::Bpm() const {
    if (!ok() || aubio->lib->aubio_beattracking_get_confidence(aubio->tracker) <= 0) return 0;
    return aubio->lib->aubio_beattracking_get_bpm(aubio->tracker);
}

}  // namespace zuv
