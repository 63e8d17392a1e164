// The last step of a song: a tilt towards the phone speaker (the rumble cut, the bass down, presence
// for the lead and the hats), the gain that brings it to the game's loudness, and a look-ahead
// limiter that keeps the true peak under the ceiling without the clicks of a hard clip.
#pragma once

#include <vector>

namespace songsynth {

struct MasterTarget {
    double lufs = -14.0;      // integrated loudness
    double ceilingDb = -1.8;  // true peak after limiting; the codec adds a few tenths on decoding
    double trimDb = 0.0;      // extra gain, for the second pass when the decoded song missed the target
};

// Tone shaping of the raw mix, in place (interleaved stereo).
void Equalize(std::vector<float>& stereo, int rate);
// Brings the loudness to the target and limits the peaks; returns the gain reduction at its deepest, dB.
double MasterLoudness(std::vector<float>& stereo, int rate, const MasterTarget& target);
// Look-ahead limiter: the gain falls over 5 ms before a peak and recovers over about 80 ms.
double Limit(std::vector<float>& stereo, int rate, double ceiling);

}  // namespace songsynth
