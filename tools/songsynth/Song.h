// A song from its description: the arrangement (its score), the rendered stereo samples and the tile
// times.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace songsynth {

constexpr int kRate = 44100;
// Tiles closer together than this would give the ball no visible hop: an eighth at 160 beats a
// minute is the shortest the songs ask for.
constexpr double kMinTileGap = 0.18;

struct Section {
    int bars = 4;
    std::string drums = "groove";  // none, intro, groove, full, build, break (no kick, a soft tick)
    std::string bass = "groove";   // none, groove (the groove's own line), pulse, long
    std::string chords = "pad";    // none, pad, stab, pluck
    std::string lead = "none";     // none, hook, high (the hook an octave up), b
    std::string harmony = "a";     // a or b: which eight-bar progression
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
    std::string groove = "house";  // the drum and bass pattern, one of Grooves()
    std::vector<int> progressionA, progressionB;  // scale degrees of the chord roots, one per bar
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

// The names of the drum and bass patterns a description may ask for.
std::vector<std::string> Grooves();

// What plays where, on the grid of sixteenths, without the sound: for comparing songs.
enum class Part { Kick, Snare, Hat, Bass, Lead };
constexpr int kParts = 5;

struct ScoreEvent {
    int bar = 0, step = 0;  // step: sixteenth within the bar
    Part part = Part::Kick;
    int midi = 0;
};

struct Score {
    std::vector<int> chordRoots;   // scale degree per bar
    std::vector<ScoreEvent> events;
    std::vector<double> notes;     // tile times in seconds, first at 0
    double firstLead = -1;         // seconds, the first note of the lead
    double hookEnd = -1;           // seconds, where the first statement of the hook ends
    int leadPhrases = 0;           // distinct two-bar phrases of the lead (pitches and rhythm)
};

// Onsets per sixteenth of the bar, part by part, each normalised: the song's groove.
std::vector<double> GrooveProfile(const Score& score);
// Cosine of two grooves, the mean over the parts.
double GrooveSimilarity(const Score& a, const Score& b);
// Share of bars with the same chord root, bar by bar from the start.
double ChordSimilarity(const Score& a, const Score& b);

struct RenderedSong {
    std::vector<float> stereo;  // interleaved, kRate, tone-shaped but not yet brought to loudness
    Score score;
};

Score ComposeSong(const SongDescription& song);
RenderedSong RenderSong(const SongDescription& song);

}  // namespace songsynth
