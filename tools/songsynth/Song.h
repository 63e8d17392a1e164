// A song from its description: the arrangement, the rendered stereo samples and the tile times.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace songsynth {

constexpr int kRate = 44100;

struct Section {
    int bars = 4;
    std::string drums = "house";   // kick, house, full, build, break
    std::string bass = "offbeat";  // none, offbeat, pulse, rolling, long
    std::string chords = "pad";    // none, pad, stab, pluck
    std::string lead = "none";     // none, a, b
    bool arp = false;
    bool riser = false;
};

struct SongDescription {
    std::string title;
    double bpm = 120;
    double length = 0;  // seconds; the closing hit rings out from the end of the last bar to here
    int key = 0;        // semitones above C
    bool minor = false;
    uint64_t seed = 1;
    std::vector<int> chords;  // scale degrees of the chord roots, one per bar, cycling
    std::vector<Section> sections;
    std::string leadSound = "saw";  // saw, square, pluck
    std::string bassSound = "saw";  // saw, square, sub
    double brightness = 0.6;        // 0..1, opens the filters
    double swing = 0.0;             // 0..0.3 of a sixteenth, delays the off sixteenths

    static SongDescription FromJson(const nlohmann::json& j);
    int Bars() const;
    double Beat() const { return 60.0 / bpm; }
    double BarsLength() const { return Bars() * 4 * Beat(); }
};

struct RenderedSong {
    std::vector<float> stereo;  // interleaved, kRate, tone-shaped but not yet brought to loudness
    std::vector<double> notes;  // tile times in seconds, first at 0
};

RenderedSong RenderSong(const SongDescription& song);

}  // namespace songsynth
