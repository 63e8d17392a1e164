// aubio, loaded on the first song analysed rather than linked: with the codec libraries it brings
// (about 140 of them) it would cost every start of the game some 45 ms and 27 MB, for the few that
// import a song.
#pragma once

#include <string>

// The peak picker and the beat tracker are aubio's building blocks below its onset and tempo
// objects; they are not in its stable header. The player's songs use only the stable tempo and
// onset objects (BeatTracker); the designers' onset analysis still reads the building blocks.
#define AUBIO_UNSTABLE 1
#include <aubio/aubio.h>

namespace zuv {

// The functions the analysis calls, each as a member of the same name.
// The list is packed by hand: the formatter would stack one name a line.
// clang-format off
#define ZUV_AUBIO_FUNCTIONS(X)                                                                        \
    X(new_aubio_fft) X(del_aubio_fft) X(aubio_fft_do_complex) X(aubio_fft_get_norm) X(new_aubio_window) \
    X(new_fvec) X(del_fvec) X(new_cvec) X(del_cvec) X(cvec_logmag) X(new_aubio_specdesc)               \
    X(del_aubio_specdesc) X(aubio_specdesc_do) X(new_aubio_peakpicker) X(del_aubio_peakpicker)         \
    X(aubio_peakpicker_set_threshold) X(aubio_peakpicker_do) X(aubio_peakpicker_get_thresholded_input) \
    X(aubio_silence_detection) X(aubio_next_power_of_two) X(new_aubio_beattracking)                    \
    X(del_aubio_beattracking) X(aubio_beattracking_do) X(aubio_beattracking_get_bpm)                   \
    X(aubio_beattracking_get_confidence)                                                               \
    X(new_aubio_tempo) X(del_aubio_tempo) X(aubio_tempo_do) X(aubio_tempo_get_last_s) X(new_aubio_onset) \
    X(del_aubio_onset) X(aubio_onset_do) X(aubio_onset_get_last_s) X(aubio_onset_get_descriptor)       \
    X(aubio_onset_set_minioi_s)
// clang-format on

struct AubioLibrary {
#define ZUV_AUBIO_MEMBER(name) decltype(&::name) name = nullptr;
    ZUV_AUBIO_FUNCTIONS(ZUV_AUBIO_MEMBER)
#undef ZUV_AUBIO_MEMBER

    // Loads it once, from any thread; null when it cannot be, with the reason in loadError().
    static const AubioLibrary* Get();
    static const std::string& loadError();
};

}  // namespace zuv
