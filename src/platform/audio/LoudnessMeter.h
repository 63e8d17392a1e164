// How loud a song sounds and how high it peaks, as a listener's meter reads it (EBU R 128 with
// libebur128): integrated loudness, K-weighted and gated, and the true peak between the samples.
// Fed block by block, so a long song is measured as it is decoded and never held whole.
//
//   LoudnessMeter meter(2, 44100);
//   meter.Add(block, frames);  // as often as there are blocks
//   double gain = LoudnessMeter::kTarget - meter.Integrated();
#pragma once

#include <cstddef>
#include <memory>

namespace zuv {

class LoudnessMeter {
public:
    // The loudness every song is played at: the catalogue's songs are mastered to it.
    static constexpr double kTarget = -14.0;
    // What Integrated and TruePeak read for silence, or for a meter that could not start.
    static constexpr double kSilent = -100.0;

    // One or two channels; a mono song counts on both speakers, as the game plays it.
    LoudnessMeter(int channels, int frequency);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    bool ok() const { return state != nullptr; }
    // Interleaved frames of the meter's channels.
    void Add(const float* interleaved, size_t frames);
    double Integrated() const;  // LUFS
    double TruePeak() const;    // dBTP
    // The gain in dB that brings what was measured to kTarget; 0 when it measured silence.
    double GainToTarget() const;

private:
    struct State;
    std::unique_ptr<State> state;
    int channels = 0;
};

}  // namespace zuv
