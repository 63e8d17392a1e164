// The beat a player feels, from what the tracker heard: aubio's beats are steadied into an even
// grid (its tempo read from many beats at once, not from one), gaps and doubled beats mended, and
// each beat is moved onto the attacks around it, the kick drum's first: a player follows the
// kick, not the hats.
//
//   BeatGrid grid = BeatGrid::Fit(tracker.Beats(), tracker.LowRise(), tracker.Attack(), step, 0.5);
//   grid.beats;  grid.bpm;
#pragma once

#include <vector>

class BeatGrid {
public:
    std::vector<double> beats;    // seconds from the song's start, increasing
    std::vector<double> periods;  // per beat: the local length of a beat, seconds
    double bpm = 0;               // beats a minute over most of the song; 0 when no pulse was found

    // `tracked`: the tracker's beats; `lowRise` and `attack`: the low end's rise and the onset
    // function per step of `step` seconds; `firstSound`: when the song's first onset is heard (the
    // grid reaches back to it).
    static BeatGrid Fit(const std::vector<double>& tracked, const std::vector<float>& lowRise,
                        const std::vector<float>& attack, double step, double firstSound);

    // The onsets that fall between two beats (near the half beat, or swung after it) and are struck
    // about as hard as the beats are, at most one per beat: `attack` is the onset function per step.
    std::vector<double> HalfBeats(const std::vector<double>& onsets, const std::vector<float>& attack,
                                  double step) const;
    // Every other beat: those on which the low end hits harder, so that a sparse level keeps the
    // downbeats.
    std::vector<double> EveryOther(const std::vector<float>& lowRise, double step) const;
};
