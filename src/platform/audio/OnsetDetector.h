// Note times of any song: the onsets (attacks) and the tempo that aubio finds in its samples. The
// samples are fed in blocks as they are decoded, so a long song is never held whole.
//
//   OnsetDetector detector(44100, 0.25);
//   while (n = decode(block)) detector.Feed(block, n);
//   std::vector<double> notes = detector.Finish();
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zuv {

class OnsetDetector {
public:
    // `frequency` in samples per second of the mono signal; onsets closer than `minGap` seconds to
    // the one before are dropped.
    OnsetDetector(int frequency, double minGap);
    ~OnsetDetector();
    OnsetDetector(const OnsetDetector&) = delete;
    OnsetDetector& operator=(const OnsetDetector&) = delete;

    // False when aubio could not start (an unusable frequency, or the library is not there); Feed
    // and Finish then find nothing.
    bool ok() const;
    // Why no song can be analysed on this system (aubio could not be loaded); empty when it can.
    static std::string Unavailable();
    void Feed(const float* mono, size_t count);
    // Seconds from the song's start, increasing; ends the analysis.
    std::vector<double> Finish();
    // Beats a minute aubio's tempo tracker settled on, 0 when it found no beat.
    double Bpm() const;
    // How strong each onset's attack was (the detection function at the onset), in the order of
    // the onsets: the beats of a song stand out from its lighter notes.
    const std::vector<float>& Strengths() const { return strengths; }
    // The beats the tempo tracker marked, seconds from the song's start, once it has found the pulse.
    const std::vector<double>& Beats() const { return beats; }

private:
    struct Aubio;
    std::unique_ptr<Aubio> aubio;
    double minGap;
    std::vector<double> onsets;
    std::vector<float> strengths;
    std::vector<double> beats;
    // One step of samples is in: its spectrum feeds the onsets and, every second step, the tempo.
    // `whole` is false for the last step, filled up with silence.
    void Step(bool whole);
    void AnalyseOnsets();
    void AnalyseTempo();
};

}  // namespace zuv
