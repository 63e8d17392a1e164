/*
 * Turns a song description into a score and, when sound is wanted, a stereo mix. FromJson checks
 * the input; an Arranger then walks the sections bar by bar, logging events in the score and
 * adding notes to one bus per role, with a shared clock giving each note its time. Once the bars
 * are marked, tiles are laid on the strongest onsets and a closing hit is added. RenderSong then
 * echoes the lead, ducks the harmony under the kicks, sums the buses and equalizes. ComposeSong
 * makes the same walk without sound and gets the same score.
 */
#include "Song.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "Dsp.h"
#include "Mastering.h"

namespace songsynth {
namespace {

// Semitones above the tonic for the seven scale degrees. Degree() indexes these with 0 to 6 and
// adds the octaves itself.
constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};

// The match is exact and knows sharps only, so B flat has to be written "A#" and gives 10. The
// result is 0 to 11, semitones above C.
int KeyFromName(const std::string& name) {
    static const std::array<const char*, 12> names = {"C",  "C#", "D",  "D#", "E",  "F",
                                                      "F#", "G",  "G#", "A",  "A#", "B"};
    for (int i = 0; i < 12; ++i) {
        if (name == names[static_cast<size_t>(i)]) return i;
    }
    throw std::runtime_error("unknown key " + name);
}

// [SECTION] Buses and timing

struct Bus {
    std::vector<float> left, right;
    explicit Bus(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    // Sums into what is already there, so notes may overlap. Frames past the end are dropped,
    // which lets an instrument write its whole tail near the end of the song without checking the
    // length.
    void Add(size_t frame, double l, double r) {
        if (frame >= left.size()) return;
        left[frame] += static_cast<float>(l);
        right[frame] += static_cast<float>(r);
    }
};

struct Clock {
    double sixteenth;
    double swing;
    double At(int bar, int step) const {
        double t = (bar * 16 + step) * sixteenth;
        if (step % 2 == 1) t += swing * sixteenth;
        return t;
    }
};

size_t FrameAt(double t) {
    return static_cast<size_t>(std::llround(t * kRate));
}

// Short fades at both ends of a note, so no note starts or stops with a click, except where asked.
double Edge(double t, double length, double fadeIn, double fadeOut) {
    double g = 1.0;
    // A zero fade-in skips the division and starts at full level, which is how the drums keep
    // their attack.
    if (fadeIn > 0.0 && t < fadeIn) g *= t / fadeIn;
    if (t > length - fadeOut) g *= std::max(0.0, (length - t) / fadeOut);
    return g;
}

// [SECTION] Drums

void Kick(Bus& bus, double t0, double gain, Random& rnd) {
    const double length = 0.45;
    double phase = 0.0;
    const size_t start = FrameAt(t0);
    for (size_t i = 0; i < static_cast<size_t>(length * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hz = 46.0 + 125.0 * std::exp(-t / 0.03);
        // The pitch drops from 171 Hz towards 46 Hz, so the phase is summed frame by frame, in
        // cycles. Computing sin(hz * t) from the current pitch would bend the sweep wrongly.
        phase += hz / kRate;
        double v = std::sin(kTwoPi * phase) * std::exp(-t / 0.2);
        // Saturation comes before the click is added, so the click keeps its full height instead
        // of being squashed with the body.
        v = std::tanh(1.6 * v);
        // The beater's click: what a phone speaker plays of a kick, and what marks its start.
        if (t < 0.008) v += 1.0 * rnd.Signed() * std::exp(-t / 0.0016);
        v *= Edge(t, length, 0.0, 0.02) * gain;
        bus.Add(start + i, v, v);
    }
}

// Filtered noise with an exponential decay, the base of the snare, the hats and the crashes. The
// decay sets how fast it dies and the length only where it is cut. Pan is linear: 0.2 gives the
// left 0.8 and the right 1.2 of the level, and 0 leaves both equal.
void Noise(Bus& bus, double t0, double length, double gain, double cutoff, int mode, double decay, double pan,
           Random& rnd) {
    Filter filter;
    const size_t start = FrameAt(t0);
    for (size_t i = 0; i < static_cast<size_t>(length * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = filter.Process(rnd.Signed(), cutoff, kRate, 0.8, mode) * std::exp(-t / decay);
        v *= Edge(t, length, 0.0, 0.01) * gain;
        bus.Add(start + i, v * (1.0 - pan), v * (1.0 + pan));
    }
}

void Clap(Bus& bus, double t0, double gain, Random& rnd) {
    Filter filter;
    const double length = 0.3;
    const size_t start = FrameAt(t0);
    for (size_t i = 0; i < static_cast<size_t>(length * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A slow tail of 0.6 lies under the three bursts, so the envelope starts at 1.6, is about
        // 1.24 when the second burst enters at 8 ms and about 0.96 at the third.
        double env = 0.6 * std::exp(-t / 0.11);
        // Three hand claps, the first the loudest, so the clap is heard where it starts.
        const std::array<double, 3> at = {0.0, 0.008, 0.016}, level = {1.0, 0.55, 0.35};
        for (size_t k = 0; k < at.size(); ++k) {
            if (t >= at[k]) env += level[k] * std::exp(-(t - at[k]) / 0.004);
        }
        double v = filter.Process(rnd.Signed(), 1300.0, kRate, 1.2, 1) * env;
        v *= Edge(t, length, 0.0, 0.02) * gain;
        bus.Add(start + i, v * 0.9, v * 1.1);
    }
}

// Noise slightly to the left for the rattle, plus a short centred 190 Hz tone for the drum's body.
// The tone decays in 35 ms against 80 ms for the noise, so the noise is what rings on.
void Snare(Bus& bus, double t0, double gain, Random& rnd) {
    Noise(bus, t0, 0.22, gain, 2200.0, 1, 0.08, -0.1, rnd);
    const size_t start = FrameAt(t0);
    for (size_t i = 0; i < static_cast<size_t>(0.12 * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v =
            0.5 * gain * std::sin(kTwoPi * 190.0 * t) * std::exp(-t / 0.035) * Edge(t, 0.12, 0.0, 0.01);
        bus.Add(start + i, v, v);
    }
}

// [SECTION] Tonal instruments

double Oscillator(const std::string& sound, double phase, double dt) {
    if (sound == "square") return Square(phase, dt);
    if (sound == "pluck") return 0.6 * Saw(phase, dt) + 0.4 * Square(phase, dt);
    // Any name other than "square" and "pluck" ends up as a saw, with no error for an unknown one.
    return Saw(phase, dt);
}

// One bass note, centred, so the low end is equal in both channels. The level passed in applies to
// the filtered wave and the added sine together.
void BassNote(Bus& bus, const SongDescription& song, double t0, double length, int midi, double gain) {
    const double hz = MidiToHz(midi);
    Filter filter;
    double phase = 0.0, sub = 0.0;
    const size_t start = FrameAt(t0);
    for (size_t i = 0; i < static_cast<size_t>(length * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase = std::fmod(phase + hz / kRate, 1.0);
        // The added sine runs at the note's own pitch. It joins after the filter, so it stays at
        // full strength when the cutoff has closed.
        sub = std::fmod(sub + hz / kRate, 1.0);
        double v = song.bassSound == "sub" ? std::tanh(2.0 * std::sin(kTwoPi * phase))
                                           : Oscillator(song.bassSound, phase, hz / kRate);
        // The filter opens on the attack and closes with a 90 ms decay: at brightness 0.6 it
        // starts at 1420 Hz and settles at 180 Hz.
        const double cutoff = 180.0 + (400.0 + 1400.0 * song.brightness) * std::exp(-t / 0.09);
        // The sine under the filtered wave keeps the root solid on small speakers, which lose the octave
        // below.
        v = filter.Process(v, cutoff, kRate, 1.4, 0) + 0.4 * std::sin(kTwoPi * sub);
        v *= Edge(t, length, 0.003, 0.02) * gain;
        bus.Add(start + i, v, v);
    }
}

void ChordNote(Bus& bus, const SongDescription& song, double t0, double length, int midi, double gain,
               const std::string& style) {
    const double hz = MidiToHz(midi);
    // Three saws, one a tenth of a semitone flat, one true, one slightly more than a tenth sharp.
    // The uneven spread keeps the two outer voices from beating against the middle one at the same
    // speed.
    const std::array<double, 3> detune = {std::pow(2.0, -0.1 / 12), 1.0, std::pow(2.0, 0.11 / 12)};
    // Different starting phases keep the three saws from jumping together on the first frame,
    // which would add up to a spike.
    std::array<double, 3> phase = {0.13, 0.47, 0.71};
    Filter left, right;
    const bool pad = style == "pad";
    const size_t start = FrameAt(t0);
    for (size_t i = 0; i < static_cast<size_t>(length * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        std::array<double, 3> o{};
        for (size_t k = 0; k < 3; ++k) {
            const double dt = hz * detune[k] / kRate;
            phase[k] = std::fmod(phase[k] + dt, 1.0);
            o[k] = Saw(phase[k], dt);
        }
        double env, cutoff;
        if (pad) {
            // Each fade is at most 0.4 of the note, so the two never overlap and even a short pad
            // reaches full level: a note of 0.5 s fades over 0.2 s at each end.
            env = Edge(t, length, std::min(0.3, 0.4 * length), std::min(0.3, 0.4 * length));
            cutoff = 900.0 + 3000.0 * song.brightness;
        } else {
            env = std::exp(-t / (style == "pluck" ? 0.3 : 0.14)) * Edge(t, length, 0.002, 0.02);
            cutoff = 900.0 + 4500.0 * song.brightness * std::exp(-t / 0.12);
        }
        // The flat saw goes left, the sharp one right and the true one to both, which widens the
        // chord while its pitch stays centred. Each side needs its own filter because a filter
        // carries state from frame to frame.
        const double l = left.Process(o[0] + 0.7 * o[1], cutoff, kRate, 0.9, 0);
        const double r = right.Process(o[2] + 0.7 * o[1], cutoff, kRate, 0.9, 0);
        bus.Add(start + i, l * env * gain, r * env * gain);
    }
}

void LeadNote(Bus& bus, const SongDescription& song, double t0, double length, int midi, double gain) {
    const double hz = MidiToHz(midi);
    const double ring = song.leadSound == "pluck" ? 0.2 : 0.06;
    // The note sounds past its written length by the ring, during which the envelope releases.
    // Buffers and the closing fade therefore go by total, and the change from hold to release goes
    // by length.
    const double total = length + ring;
    Filter filter;
    double phase = 0.0;
    const size_t start = FrameAt(t0);
    for (size_t i = 0; i < static_cast<size_t>(total * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Vibrato waits 0.18 s, so short notes stay straight. At 5.5 Hz that is 0.99 of a cycle,
        // so the sine joins close to zero and the pitch does not jump. The depth of 0.4 % is about
        // 7 cents.
        const double vibrato = t > 0.18 ? 0.004 * std::sin(kTwoPi * 5.5 * t) : 0.0;
        const double f = hz * (1.0 + vibrato);
        phase = std::fmod(phase + f / kRate, 1.0);
        double env;
        if (song.leadSound == "pluck") {
            // A struck attack that settles to a third and holds, so the lead carries over the mix.
            env = t < length ? 0.35 + 0.65 * std::exp(-t / 0.1) : 0.35 * std::exp(-(t - length) / 0.06);
        } else {
            env = t < length ? 0.7 + 0.3 * std::exp(-t / 0.08) : 0.7 * std::exp(-(t - length) / 0.02);
        }
        const double cutoff = 2500.0 + 5000.0 * song.brightness * (0.5 + 0.5 * std::exp(-t / 0.15));
        double v = filter.Process(Oscillator(song.leadSound, phase, f / kRate), cutoff, kRate, 1.0, 0);
        v *= env * Edge(t, total, 0.0015, 0.01) * gain;
        bus.Add(start + i, v, v);
    }
}

// Ping-pong echo of the lead: gives it room without a reverb.
void Echo(Bus& bus, double delay, double feedback, double wet) {
    const auto d = static_cast<size_t>(delay * kRate);
    std::vector<float> l(bus.left.size(), 0.0f), r(bus.right.size(), 0.0f);
    // The echoes build up in buffers of their own while the dry bus stays untouched, so the
    // repeats come from the feedback alone. Starting at d keeps i - d from going below zero; a
    // delay longer than the bus gives no echo.
    for (size_t i = d; i < bus.left.size(); ++i) {
        l[i] = static_cast<float>(bus.right[i - d] * 0.7 + r[i - d] * feedback);
        r[i] = static_cast<float>(bus.left[i - d] * 0.7 + l[i - d] * feedback);
    }
    // Only now is the wet signal added. With wet at 0.3 the first repeat is 0.3 * 0.7 = 0.21 of
    // the note, and each later one is smaller by the feedback factor.
    for (size_t i = 0; i < bus.left.size(); ++i) {
        bus.left[i] += static_cast<float>(wet * l[i]);
        bus.right[i] += static_cast<float>(wet * r[i]);
    }
}

// [SECTION] Grooves

// One bar of a groove, a character per sixteenth: 'x' a hit, 'o' a soft one (a ghost snare), 'O' an
// open hat. The bass line's notes last until its next onset.
struct Groove {
    const char* name;
    // Each pattern must hold 16 characters, since On() reads it by step from 0 to 15 without a
    // length check.
    const char* kick;
    const char* snare;
    const char* hat;
    const char* bass;
    const char* stab;  // where the chord stabs fall
    bool clap;         // a clap on the backbeat rather than a snare
    bool octaves;      // the bass jumps an octave on its off-eighths
};

// Built on the first call and kept for the life of the program, so the references FindGroove
// returns stay valid inside an Arranger.
const std::vector<Groove>& GrooveTable() {
    static const std::vector<Groove> grooves = {
        {"house", "x...x...x...x...", "....x.......x...", "..O...O...O...O.", "..x...x...x...x.",
         "..x...x...x...x.", true, false},
        {"halftime", "x.......x.x.....", "........x.......", "x.x.x.x.x.x.x.x.", "x.......x.x.....",
         "x.......x.......", false, false},
        {"breakbeat", "x.x.......x.....", "....x..o.o..x...", "x.x.x.x.x.x.x.x.", "x.x.......x..x..",
         "...x......x.....", false, false},
        {"electro", "x.....x...x.....", "....x.......x...", "xxxxxxxxxxxxxxxx", "x.xx..x.x.xx..x.",
         "..x..x....x..x..", true, false},
        {"bounce", "x...x...x...x...", "...x..x....x..x.", "x.......x.......", "x..x..x.x..x..x.",
         "...x..x....x..x.", false, false},
        {"disco", "x...x...x...x...", "....x.......x...", "xxOxxxOxxxOxxxOx", "x.x.x.x.x.x.x.x.",
         "x..x..x.x..x..x.", true, true},
        {"trance", "x...x...x...x...", "........x.......", "..O...O...O...O.", ".xxx.xxx.xxx.xxx",
         "..x...x...x...x.", true, false},
        {"shuffle", "x..x....x..x....", "....x.......x...", "x.xx.xx.x.xx.xx.", "x..x..x.x..x..x.",
         "..x..x....x..x..", false, false},
        {"twostep", "x.........x.....", "....x.......x...", "x.xxx.x.x.xxx.x.", "x.....x...x..x..",
         "...x.x.....x.x..", false, false},
        {"stomp", "x...x...x...x.x.", "....x..x....x...", "..x.x.x...x.x.x.", "x...x...x...x.x.",
         "x.......x.......", true, true},
        {"skip", "x..x..x...x.....", "....x.......x..x", ".x.x.x.x.x.x.x.x", "x..x..x...x...x.",
         "..x...x...x..x..", true, false},
        {"roller", "x...x...x...x...", "........x.......", "..xx..xx..xx..xx", "..x.x.x...x.x.x.",
         "..x.......x.....", false, false},
    };
    return grooves;
}

const Groove& FindGroove(const std::string& name) {
    for (const Groove& g : GrooveTable())
        if (name == g.name) return g;
    throw std::runtime_error("unknown groove " + name);
}

// Everything but a dot is a hit; telling 'x', 'o' and 'O' apart is left to the caller.
bool On(const char* pattern, int step) {
    return pattern[step] != '.';
}

// [SECTION] Melody

struct Step {
    int at, length;  // in sixteenths within one bar
};

// The rhythms of a motif's bar, and of the bar that closes a phrase.
const std::vector<std::vector<Step>>& MotifRhythms() {
    static const std::vector<std::vector<Step>> rhythms = {
        {{0, 3}, {3, 3}, {6, 2}, {8, 4}, {12, 2}, {14, 2}}, {{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 4}},
        {{0, 4}, {4, 2}, {6, 2}, {8, 6}, {14, 2}},          {{0, 3}, {3, 3}, {6, 3}, {9, 3}, {12, 4}},
        {{0, 2}, {4, 2}, {6, 2}, {8, 6}, {14, 2}},          {{0, 6}, {6, 2}, {8, 2}, {10, 2}, {12, 4}},
        {{2, 2}, {4, 2}, {6, 4}, {10, 2}, {12, 4}},         {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 8}},
    };
    return rhythms;
}

const std::vector<std::vector<Step>>& CadenceRhythms() {
    // MakePhrases draws an index below 4, so this list has to keep at least four entries, and a
    // fifth would not be chosen until that bound changes. Each rhythm ends on a note of 8 or 10
    // sixteenths, where the closing root comes to rest.
    static const std::vector<std::vector<Step>> rhythms = {
        {{0, 2}, {2, 2}, {4, 4}, {8, 8}}, {{0, 4}, {4, 4}, {8, 8}}, {{0, 3}, {3, 3}, {6, 10}}, {{0, 2}, {2, 6}, {8, 8}}};
    return rhythms;
}

struct PhraseNote {
    int at, length, offset;  // at: sixteenth within a two-bar phrase; offset: scale degrees above the chord root
};
using Phrase = std::vector<PhraseNote>;

// Pitches for a bar's rhythm: chord tones on the strong sixteenths, steps between.
std::vector<int> Contour(Random& rnd, const std::vector<Step>& rhythm, int start, int lift) {
    // Root, third, fifth and the octave, in scale degrees above the chord's root.
    static const std::array<int, 4> chordTones = {0, 2, 4, 7};
    std::vector<int> out;
    int previous = start;
    for (const Step& s : rhythm) {
        int offset;
        if (s.at % 4 == 0) {
            int best = chordTones[static_cast<size_t>(rnd.Below(4))] + lift;
            // A leap of more than four degrees becomes a step of two in the same direction: from 0
            // a drawn 7 turns into 2. The result then depends on the previous note and need not be
            // a chord tone.
            if (std::abs(best - previous) > 4) best = previous + (best > previous ? 2 : -2);
            offset = best;
        } else {
            offset = previous + (rnd.Below(2) == 0 ? 1 : -1) * (1 + rnd.Below(2));
        }
        // Keeps the line between one degree under the root and the octave above it. A lifted
        // phrase meets this limit more often: a drawn 7 with a lift of 2 is 9 and comes back as 7.
        offset = std::clamp(offset, -1, 7);
        out.push_back(offset);
        previous = offset;
    }
    return out;
}

// Needs one pitch for each note of the rhythm. The bar number, 0 or 1, moves the onsets into the
// first or second half of the two-bar phrase.
void AddBar(Phrase& phrase, int bar, const std::vector<Step>& rhythm, const std::vector<int>& pitches) {
    for (size_t i = 0; i < rhythm.size(); ++i)
        phrase.push_back({bar * 16 + rhythm[i].at, rhythm[i].length, pitches[i]});
}

// A call and its answer, two bars each: the call states the motif and repeats it a step away,
// leaving it open; the answer states it again and closes on the chord's root.
struct PhrasePair {
    Phrase call, answer;
};

// Takes its choices from rnd in a fixed sequence: cadence, motif pitches, direction of the shift,
// cadence pitches. Adding a draw or changing their order gives existing seeds another melody.
PhrasePair MakePhrases(Random& rnd, int rhythm, int lift) {
    const std::vector<Step>& motif = MotifRhythms()[static_cast<size_t>(rhythm)];
    const std::vector<Step>& cadence = CadenceRhythms()[static_cast<size_t>(rnd.Below(4))];
    const std::vector<int> pitches = Contour(rnd, motif, 2 + lift, lift);
    const int shift = rnd.Below(2) == 0 ? 1 : -1;
    std::vector<int> moved = pitches;
    for (int& p : moved) p = std::clamp(p + shift, -1, 7);
    moved.back() = 4;  // the open end, on the fifth
    // The closing bar starts from the motif's last pitch, so the answer runs on from the bar
    // before it.
    std::vector<int> closing = Contour(rnd, cadence, pitches.back(), lift);
    // Offsets count from the chord's root, so 0 ends the phrase on the root of whatever chord that
    // bar has.
    closing.back() = 0;
    PhrasePair pair;
    AddBar(pair.call, 0, motif, pitches);
    AddBar(pair.call, 1, motif, moved);
    AddBar(pair.answer, 0, motif, pitches);
    AddBar(pair.answer, 1, cadence, closing);
    return pair;
}

// [SECTION] Arrangement

struct Arranger {
    // Held by reference, so the description must outlive the Arranger.
    const SongDescription& song;
    const Groove& groove;
    const bool render;  // false: the score alone
    Clock clock;
    // One bus per role lets RenderSong echo the lead and duck the bass, chords and arpeggio
    // without touching the rest.
    Bus drums, bass, chords, lead, arp, fx;
    // Start times in seconds of the rendered kicks. Duck() walks them once from front to back, so
    // they have to be added in rising order.
    std::vector<double> kicks;
    Score score;
    // Feeds the noise of the drums only, and is drawn from only when rendering. Adding or removing
    // a drum hit changes the noise of the ones after it, but not the notes.
    Random rnd;
    PhrasePair hook, answerB;
    // Per sixteenth of the song, what may carry a tile there: the strongest part that starts a note.
    enum Carrier { kNone = 0, kTick = 1, kBackbeat = 2, kLead = 3, kKick = 4 };
    // One entry per sixteenth plus a spare at the end, which LayTiles leaves out of its count.
    std::vector<int> carriers;
    // One text per lead bar with its steps and pitches. Arrange() counts the distinct ones.
    std::vector<std::string> phrasesHeard;

    Arranger(const SongDescription& s, size_t frames, bool renderSound)
        : song(s),
          groove(FindGroove(s.groove)),
          render(renderSound),
          clock{s.Beat() / 4.0, s.swing},
          drums(frames),
          bass(frames),
          chords(frames),
          lead(frames),
          arp(frames),
          fx(frames),
          rnd(s.seed),
          carriers(static_cast<size_t>(s.Bars()) * 16 + 1, kNone) {
        // The melody has a generator of its own, so it does not depend on how many draws the drum
        // sounds make, and a silent run writes the same notes as a rendered one.
        Random melody(s.seed * 7919 + 17);
        // The second rhythm is the first plus 1 to size - 1, wrapped round, so the two always
        // differ: with eight rhythms and first = 5, the draws 0 to 6 give 6, 7, 0, 1, 2, 3 and 4.
        const int first = melody.Below(static_cast<int>(MotifRhythms().size()));
        // The B phrase moves in another rhythm, higher.
        const int second = (first + 1 + melody.Below(static_cast<int>(MotifRhythms().size()) - 1)) %
                           static_cast<int>(MotifRhythms().size());
        hook = MakePhrases(melody, first, 0);
        answerB = MakePhrases(melody, second, 2);
    }

    int Degree(int degree) const {
        const auto& scale = song.minor ? kMinor : kMajor;
        // Rounds down for negative degrees too, where plain division would round towards zero and
        // leave a negative index. Degree -1 gives octave -1 and index 6, in major 11 - 12 = -1
        // semitone; degree -7 gives exactly -12.
        const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
        const int index = degree - octave * 7;
        return scale[static_cast<size_t>(index)] + 12 * octave;
    }
    int Tonic() const { return 48 + song.key; }

    // Logs the event and raises the step's carrier if this one is stronger, so the order in which
    // parts mark a step does not matter. Callers mark before they test render; otherwise the
    // silent score would lack the event.
    void Mark(int bar, int step, Part part, int midi, int carrier) {
        score.events.push_back({bar, step, part, midi});
        int& c = carriers[static_cast<size_t>(bar * 16 + step)];
        c = std::max(c, carrier);
    }

    // [SECTION] Drums of a bar

    void Hit(int bar, int step, double gain) {
        Mark(bar, step, Part::Kick, 0, kKick);
        if (!render) return;
        const double t = clock.At(bar, step);
        Kick(drums, t, gain, rnd);
        kicks.push_back(t);
    }
    // Claps are logged as snares too, so the score does not show which of the two was heard.
    void Backbeat(int bar, int step, double gain, bool clap, int carrier = kBackbeat) {
        Mark(bar, step, Part::Snare, 0, carrier);
        if (!render) return;
        if (clap)
            Clap(drums, clock.At(bar, step), gain, rnd);
        else
            Snare(drums, clock.At(bar, step), gain, rnd);
    }
    void Hat(int bar, int step, bool open, double gain, int carrier) {
        Mark(bar, step, Part::Hat, 0, carrier);
        if (!render) return;
        if (open)
            Noise(drums, clock.At(bar, step), 0.14, 0.26 * gain, 7000.0, 2, 0.06, 0.2, rnd);
        else
            Noise(drums, clock.At(bar, step), 0.05, 0.2 * gain, 8500.0, 2, 0.016, -0.25, rnd);
    }

    void DrumBar(const Section& s, int bar, int barInSection) {
        const std::string& d = s.drums;
        if (d == "none") return;
        if (d == "break") {
            // No kick: a soft tick on the beat keeps the time for the player.
            for (int step = 0; step < 16; step += 4) Hat(bar, step, false, 0.45, kTick);
            return;
        }
        if (d == "build") {
            // The roll tightens through the section: quarters, eighths, then sixteenths; the kick
            // holds the first half only, so the drop's first kick lands on air.
            const double progress = static_cast<double>(barInSection) / s.bars;
            const bool lastBar = barInSection == s.bars - 1;
            // Sixteenths need both the last bar and a progress of 0.75, so a section under four
            // bars never reaches them. In eight bars, 0 to 3 roll in quarters, 4 to 6 in eighths
            // and bar 7 in sixteenths.
            const int every = progress < 0.5 ? 4 : (progress < 0.75 || !lastBar) ? 2 : 1;
            // The level rises with the section and, by step / 64, within each bar. In a four-bar
            // build this makes one unbroken ramp, since 16 / 64 is just the 0.25 of progress that
            // the next bar adds.
            for (int step = 0; step < 16; ++step) {
                if (progress < 0.5 && step % 4 == 0) Hit(bar, step, 0.55);
                // Inside a fast roll a hit has no silence before it to stand out from: tiles keep to
                // the roll's beats.
                if (step % every == 0)
                    Backbeat(bar, step, 0.22 + 0.3 * (progress + step / 64.0), false, step % 4 == 0 ? kBackbeat : kNone);
            }
            return;
        }
        const bool intro = d == "intro", full = d == "full";
        // Fills close each four bars (a longer one the eight): the backbeat rolls over the last beat.
        const bool phraseEnd = barInSection % 4 == 3 && !intro;
        // Bar 3 of each eight fills from step 12 and bar 7 from step 8. The groove's own snare and
        // hats stop during the fill.
        const int fillFrom = barInSection % 8 == 7 ? 8 : 12;
        for (int step = 0; step < 16; ++step) {
            const bool filling = phraseEnd && step >= fillFrom;
            // The kick plays on through a fill but leaves out its last two sixteenths, which
            // clears the space before the next bar's downbeat.
            if (On(groove.kick, step) && !(filling && step >= 14)) Hit(bar, step, groove.kick[step] == 'o' ? 0.45 : 0.65);
            if (!intro && !filling && On(groove.snare, step))
                Backbeat(bar, step, groove.snare[step] == 'o' ? 0.25 : 0.55, groove.clap);
            // The long fill hits every eighth (8, 10, 12, 14), the short one every sixteenth (12
            // to 15), getting louder by 0.03 per sixteenth. They count as backbeats, so tiles may
            // fall on them.
            if (filling && step % (fillFrom == 8 ? 2 : 1) == 0)
                Backbeat(bar, step, 0.25 + 0.03 * (step - fillFrom), false);
            if (!filling && On(groove.hat, step))
                Hat(bar, step, groove.hat[step] == 'O', intro ? 0.7 : full ? 1.15 : 1.0, kTick);
        }
        if (full && render && barInSection == 0) Noise(drums, clock.At(bar, 0), 1.5, 0.14, 6000.0, 2, 0.5, 0.0, rnd);
    }

    // [SECTION] Bass, chords and lead of a bar

    int Root(const Section& s, int barInSection) const {
        const std::vector<int>& p = s.harmony == "b" ? song.progressionB : song.progressionA;
        // One chord per bar, starting over with each section: with four chords, bar 5 of a section
        // takes p[1]. An empty progression would divide by zero here, which Degrees() rules out on
        // loading.
        return p[static_cast<size_t>(barInSection) % p.size()];
    }

    void BassHit(int bar, int step, int sixteenths, int midi, double gain) {
        // Bass notes enter the score but do not carry tiles.
        Mark(bar, step, Part::Bass, midi, kNone);
        if (render) BassNote(bass, song, clock.At(bar, step), sixteenths * clock.sixteenth, midi, gain);
    }

    void BassBar(const Section& s, int bar, int root) {
        // The root lies less than an octave above Tonic() - 12: root 5 in major gives Degree(-2) +
        // 12 = 9 semitones.
        const int midi = Tonic() - 12 + Degree(root > 3 ? root - 7 : root) + 12 * (root > 3);
        // A square or a sine has more of its weight in the fundamental than a filtered saw.
        const double gain = song.bassSound == "saw" ? 0.4 : 0.3;
        if (s.bass == "long") BassHit(bar, 0, 15, midi, gain * 0.8);
        if (s.bass == "pulse")
            for (int step = 0; step < 16; step += 2) BassHit(bar, step, 2, midi, gain);
        if (s.bass != "groove") return;
        for (int step = 0; step < 16; ++step) {
            if (!On(groove.bass, step)) continue;
            int next = step + 1;
            while (next < 16 && !On(groove.bass, next)) ++next;
            // A note ends at the next onset, at the end of the bar or after one beat, whichever
            // comes first, so a sparse pattern keeps its gaps.
            const int length = std::min(4, next - step);
            BassHit(bar, step, length, midi + (groove.octaves && step % 4 == 2 ? 12 : 0), gain);
        }
    }

    // The triad on a root, with each note moved by octaves into Tonic() + 7 to Tonic() + 19, so
    // chords change by small moves instead of jumping with the root. In C major, root 4 gives 19,
    // 23 and 26 above the tonic, which fold to 19, 11 and 14. The window spans more than an
    // octave, so both loops end. The arpeggio relies on the rising order.
    std::vector<int> ChordNotes(int root) const {
        std::vector<int> out;
        for (int k : {0, 2, 4}) {
            int m = Tonic() + 12 + Degree(root + k);
            while (m > Tonic() + 19) m -= 12;
            while (m < Tonic() + 7) m += 12;
            out.push_back(m);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    void ChordBar(const Section& s, int bar, int root) {
        // Chords and arpeggio leave no events in the score; their harmony is recorded in
        // chordRoots alone.
        if (!render) return;
        const std::vector<int> notes = ChordNotes(root);
        const double sx = clock.sixteenth;
        // The breakdown falls away to a quiet pad; the drop carries a pad under its stabs.
        const double pad = s.drums == "break" ? 0.035 : s.drums == "full" ? 0.08 : 0.11;
        for (int m : notes) {
            if (s.chords == "pad" || s.drums == "full")
                ChordNote(chords, song, clock.At(bar, 0), 16 * sx, m, pad, "pad");
            if (s.chords == "stab") {
                for (int step = 0; step < 16; ++step)
                    if (On(groove.stab, step)) ChordNote(chords, song, clock.At(bar, step), 1.5 * sx, m, 0.18, "stab");
            }
            if (s.chords == "pluck") {
                for (int step : {0, 3, 6, 10, 12})
                    ChordNote(chords, song, clock.At(bar, step), 2.5 * sx, m, 0.16, "pluck");
            }
        }
        if (s.arp) {
            for (int step = 0; step < 16; ++step) {
                // Climbs the three notes, then the same three an octave higher, a cycle of six
                // steps: step 4 plays the middle note an octave up. The cycle starts again with
                // each bar, as 16 is not a multiple of 6.
                const int m = notes[static_cast<size_t>(step % 3)] + 12 * ((step / 3) % 2);
                const double t = clock.At(bar, step);
                const double hz = MidiToHz(m);
                const size_t start = FrameAt(t);
                double phase = 0.0;
                for (size_t i = 0; i < static_cast<size_t>(1.5 * sx * kRate); ++i) {
                    const double tt = static_cast<double>(i) / kRate;
                    phase = std::fmod(phase + hz / kRate, 1.0);
                    const double v = 0.1 * Square(phase, hz / kRate) * std::exp(-tt / 0.07) *
                                     Edge(tt, 1.5 * sx, 0.002, 0.01);
                    const double pan = (step % 2 == 0) ? -0.35 : 0.35;
                    arp.Add(start + i, v * (1.0 - pan), v * (1.0 + pan));
                }
            }
        }
    }

    // The lead sits an octave above the chords, where a phone speaker still plays its fundamental.
    int LeadBase() const { return 60 + song.key + (song.key < 5 ? 12 : 0); }

    // Marks and, if rendering, plays the half of a two-bar phrase that falls in this bar. The
    // phrase is stored relative to the chord, so the same motif follows the harmony.
    void LeadBar(const Section& s, int bar, int barInSection, int root) {
        if (s.lead == "none") return;
        // Four bars make a call and its answer; the B section has its own pair.
        const PhrasePair& pair = s.lead == "b" ? answerB : hook;
        const Phrase& phrase = (barInSection / 2) % 2 == 0 ? pair.call : pair.answer;
        const int half = (barInSection % 2) * 16;
        const int octave = s.lead == "high" ? 12 : 0;
        const double gain = (song.leadSound == "pluck" ? 0.4 : 0.3) * (s.drums == "break" ? 0.4 : 1.0);
        // Roots 4 to 6 are taken an octave lower, so the melody stays in one register when the
        // chord changes: root 5 with offset 4 is degree 2, not 9.
        const int folded = root > 3 ? root - 7 : root;
        std::string heard;
        for (const PhraseNote& n : phrase) {
            if (n.at < half || n.at >= half + 16) continue;
            const int step = n.at - half;
            const int midi = LeadBase() + octave + Degree(folded + n.offset);
            Mark(bar, step, Part::Lead, midi, kLead);
            // Built from the sounding pitches, so the same motif over another chord counts as a
            // different bar.
            heard += std::to_string(step) + ":" + std::to_string(midi) + " ";
            if (score.firstLead < 0) score.firstLead = clock.At(bar, step);
            if (render) LeadNote(lead, song, clock.At(bar, step), n.length * clock.sixteenth * 0.9, midi, gain);
        }
        // Marks the end of the first complete hook call, at the close of its second bar. Comparing
        // addresses works because phrase refers to the member itself; a copy would never match.
        if (&phrase == &hook.call && score.hookEnd < 0 && half == 16) score.hookEnd = clock.At(bar + 1, 0);
        phrasesHeard.push_back((half == 0 ? "1|" : "2|") + heard);
    }

    void Riser(int firstBar, int bars) {
        if (!render) return;
        Filter filter;
        const double t0 = clock.At(firstBar, 0), t1 = clock.At(firstBar + bars, 0);
        // Seeded by the bar, apart from rnd, so adding a riser leaves the noise of the drums as it
        // was.
        Random noise(song.seed + static_cast<uint64_t>(firstBar));
        for (size_t i = FrameAt(t0); i < FrameAt(t1); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Runs from 0 to 1 over the section. Its square drives both the level and the cutoff,
            // which climbs from 400 to 7400 Hz, so most of the rise comes late.
            const double p = (t - t0) / (t1 - t0);
            // It cuts away just before the drop, leaving the drop's first hit clean.
            const double cut = std::clamp((t1 - 0.03 - t) / 0.03, 0.0, 1.0);
            const double v =
                0.12 * p * p * cut * filter.Process(noise.Signed(), 400.0 + 7000.0 * p * p, kRate, 2.0, 1);
            fx.Add(i, v, v);
        }
    }

    // [SECTION] Tiles

    // Tiles on the beats that carry a hit, then on the eighths and sixteenths between where the lead
    // or the backbeat starts a note and the ball has room to hop; never more than two beats apart.
    void LayTiles() {
        const size_t steps = carriers.size() - 1;
        auto at = [&](size_t i) { return clock.At(static_cast<int>(i / 16), static_cast<int>(i % 16)); };
        std::vector<bool> tile(steps, false);
        // A beat takes a tile from any carrier, even a soft hat. Between the beats a hat is not
        // enough; a backbeat, lead note or kick is needed.
        for (size_t i = 0; i < steps; i += 4) tile[i] = carriers[i] != kNone;
        // Looks for the nearest tile on either side and wants the minimum gap to both. Times come
        // from the clock, so swing counts: with a sixteenth of 0.125 s and swing 0.2, step 1 is
        // 0.15 s after the beat but 0.1 s before step 2. The small tolerance keeps rounding from
        // refusing a gap that just fits.
        auto roomAt = [&](size_t i) {
            size_t before = i, after = i;
            while (before > 0 && !tile[--before]) {}
            while (++after < steps && !tile[after]) {}
            const bool roomBefore = !tile[before] || at(i) - at(before) >= kMinTileGap - 1e-9;
            const bool roomAfter = after >= steps || at(after) - at(i) >= kMinTileGap - 1e-9;
            return roomBefore && roomAfter;
        };
        // Eighths go first and the odd sixteenths take what room is left, so a sixteenth cannot
        // push out the stronger eighth next to it.
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < steps; ++i) {
                const bool eighth = i % 4 == 2, odd = i % 2 == 1;
                if (tile[i] || (pass == 0 ? !eighth : !odd)) continue;
                if (carriers[i] >= kBackbeat && roomAt(i)) tile[i] = true;
            }
        }
        for (size_t i = 0; i < steps; ++i)
            if (tile[i]) score.notes.push_back(at(i));
        // The list always opens with a tile at time zero, even if the song starts in silence. The
        // exact comparison holds because step 0 of bar 0 is computed as 0.
        if (score.notes.empty() || score.notes.front() != 0.0) score.notes.insert(score.notes.begin(), 0.0);
    }

    void Arrange() {
        int bar = 0;
        for (const Section& s : song.sections) {
            if (s.riser) Riser(bar, s.bars);
            // b counts within the section and selects chord, phrase and fill; bar runs on through
            // the song and gives the time.
            for (int b = 0; b < s.bars; ++b, ++bar) {
                const int root = Root(s, b);
                score.chordRoots.push_back(root);
                DrumBar(s, bar, b);
                BassBar(s, bar, root);
                ChordBar(s, bar, root);
                LeadBar(s, bar, b, root);
            }
        }
        // Has to wait until all bars have marked their carriers, and comes before the closing
        // tile, which must be last in the list.
        LayTiles();
        // std::unique drops only neighbouring duplicates, hence the sort. The distinct bars are
        // then halved, as a phrase is two bars: four distinct bars count as two phrases, and an
        // odd one is lost in the division.
        std::sort(phrasesHeard.begin(), phrasesHeard.end());
        score.leadPhrases =
            static_cast<int>(std::unique(phrasesHeard.begin(), phrasesHeard.end()) - phrasesHeard.begin()) / 2;
        // The closing hit: kick, crash and the tonic, the level's last tile.
        const double end = clock.At(bar, 0);
        score.notes.push_back(end);
        if (!render) return;
        Kick(drums, end, 1.0, rnd);
        kicks.push_back(end);
        // What is left after the last bar, 0.5 to 4 s for a description loaded by FromJson. The
        // crash fills all of it and the chord stops 50 ms earlier.
        const double tail = song.length - end;
        Noise(drums, end, tail, 0.25, 5000.0, 2, 0.7, 0.0, rnd);
        BassNote(bass, song, end, 1.2, Tonic() - 12, 0.5);
        for (int m : ChordNotes(0)) ChordNote(chords, song, end, tail - 0.05, m, 0.14, "pad");
    }

    // Bass, chords and arpeggio duck under each kick, the pump of a dance track.
    std::vector<float> Duck() const {
        std::vector<float> duck(drums.left.size(), 1.0f);
        size_t next = 0;
        // Far enough before the start that nothing is ducked until the first kick.
        double last = -10.0;
        for (size_t i = 0; i < duck.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            while (next < kicks.size() && kicks[next] <= t) last = kicks[next++];
            // The gain falls to 0.6 on the kick and recovers with a 90 ms decay, reaching about
            // 0.85 after 90 ms. A new kick starts the dip afresh; dips do not add up.
            duck[i] = static_cast<float>(1.0 - 0.4 * std::exp(-(t - last) / 0.09));
        }
        return duck;
    }
};

// Reads a required list of chord roots, counted from 0 for the tonic. Root() needs it to be
// non-empty, and the bass and lead fold its values on the assumption that they are 0 to 6.
std::vector<int> Degrees(const nlohmann::json& j, const char* name) {
    std::vector<int> out = j.at(name).get<std::vector<int>>();
    if (out.empty()) throw std::runtime_error(std::string(name) + " is empty");
    for (int d : out)
        if (d < 0 || d > 6) throw std::runtime_error(std::string(name) + " holds a degree outside 0-6");
    return out;
}

}  // namespace

std::vector<std::string> Grooves() {
    std::vector<std::string> names;
    for (const Groove& g : GrooveTable()) names.emplace_back(g.name);
    return names;
}

// bpm, length, key, both progressions and the sections must be present; the rest have defaults.
// Bad values throw here, before anything is composed.
SongDescription SongDescription::FromJson(const nlohmann::json& j) {
    SongDescription s;
    s.title = j.value("title", std::string{});
    s.bpm = j.at("bpm").get<double>();
    s.length = j.at("length").get<double>();
    s.key = KeyFromName(j.at("key").get<std::string>());
    s.minor = j.value("mode", std::string("major")) == "minor";
    s.seed = j.value("seed", 1ull);
    s.groove = j.value("groove", s.groove);
    // Called only for its exception, so an unknown groove fails on loading and not when an
    // Arranger is built.
    FindGroove(s.groove);
    s.progressionA = Degrees(j, "progression");
    s.progressionB = Degrees(j, "progressionB");
    s.leadSound = j.value("lead", std::string("saw"));
    s.bassSound = j.value("bass", std::string("saw"));
    s.brightness = j.value("brightness", 0.6);
    s.swing = j.value("swing", 0.0);
    for (const auto& js : j.at("sections")) {
        Section sec;
        sec.bars = js.value("bars", 4);
        sec.drums = js.value("drums", sec.drums);
        sec.bass = js.value("bass", sec.bass);
        sec.chords = js.value("chords", sec.chords);
        sec.lead = js.value("lead", sec.lead);
        sec.harmony = js.value("harmony", sec.harmony);
        sec.arp = js.value("arp", false);
        sec.riser = js.value("riser", false);
        if (sec.bars < 1 || sec.bars > 64) throw std::runtime_error("a section lasts 1 to 64 bars");
        s.sections.push_back(sec);
    }
    if (s.bpm < 60 || s.bpm > 200) throw std::runtime_error("bpm out of range");
    if (s.sections.empty()) throw std::runtime_error("a song needs sections");
    // Checked after the sections are read and the tempo is known to be in range, since both decide
    // where the last bar ends. With a beat of 0.5 s, 32 bars end at 64 s, so the length has to lie
    // between 64.5 and 68 s.
    const double tail = s.length - s.BarsLength();
    if (tail < 0.5 || tail > 4.0) {
        throw std::runtime_error("length " + std::to_string(s.length) + " s leaves " + std::to_string(tail) +
                                 " s after the last bar; 0.5 to 4 s are needed for the closing hit");
    }
    return s;
}

int SongDescription::Bars() const {
    int bars = 0;
    for (const Section& s : sections) bars += s.bars;
    return bars;
}

// Counts how often each part starts a note on each of the 16 steps, then scales each part's row to
// unit length, so song length and density drop out: counts of 3 and 4 become 0.6 and 0.8.
std::vector<double> GrooveProfile(const Score& score) {
    std::vector<double> profile(static_cast<size_t>(kParts) * 16, 0.0);
    for (const ScoreEvent& e : score.events) profile[static_cast<size_t>(e.part) * 16 + static_cast<size_t>(e.step)] += 1.0;
    for (size_t p = 0; p < static_cast<size_t>(kParts); ++p) {
        double norm = 0.0;
        for (size_t s = 0; s < 16; ++s) norm += profile[p * 16 + s] * profile[p * 16 + s];
        norm = std::sqrt(norm);
        // A part that never plays keeps its zeros instead of being divided by zero.
        for (size_t s = 0; s < 16 && norm > 0.0; ++s) profile[p * 16 + s] /= norm;
    }
    return profile;
}

double GrooveSimilarity(const Score& a, const Score& b) {
    const std::vector<double> pa = GrooveProfile(a), pb = GrooveProfile(b);
    double sum = 0.0;
    for (size_t i = 0; i < pa.size(); ++i) sum += pa[i] * pb[i];
    // The mean over the parts of how well their rows match, from 0 to 1. A part silent in either
    // song adds 0, so even a song compared with itself stays under 1 if it lacks a part.
    return sum / kParts;
}

// The share of bars with the same root, compared position by position over the shorter song. Roots
// are scale degrees, so the same progression in two keys still matches; with no bars to compare
// the result is 0.
double ChordSimilarity(const Score& a, const Score& b) {
    const size_t n = std::min(a.chordRoots.size(), b.chordRoots.size());
    size_t same = 0;
    for (size_t i = 0; i < n; ++i) same += a.chordRoots[i] == b.chordRoots[i] ? 1 : 0;
    return n ? static_cast<double>(same) / static_cast<double>(n) : 0.0;
}

// Needs no audio buffers: with render off nothing is written to a bus, so zero frames are enough.
Score ComposeSong(const SongDescription& song) {
    Arranger a(song, 0, false);
    a.Arrange();
    return a.score;
}

RenderedSong RenderSong(const SongDescription& song) {
    const double length = song.length;
    const auto frames = static_cast<size_t>(std::llround(length * kRate));
    Arranger a(song, frames, true);
    a.Arrange();
    // Runs after Arrange(), when the lead bus is complete, and before the mix reads it. The delay
    // is three sixteenths, so repeats fall between the beats.
    Echo(a.lead, song.Beat() * 0.75, 0.35, 0.3);
    const std::vector<float> duck = a.Duck();

    RenderedSong out;
    out.stereo.resize(2 * frames);
    // Only bass, chords and arpeggio are multiplied by the duck gain; drums, lead and effects keep
    // their level. The sum is not limited here and may go beyond full scale.
    for (size_t i = 0; i < frames; ++i) {
        const double d = duck[i];
        out.stereo[2 * i] = static_cast<float>(a.drums.left[i] +
                                               d * (0.8 * a.bass.left[i] + a.chords.left[i] + a.arp.left[i]) +
                                               a.lead.left[i] + a.fx.left[i]);
        out.stereo[2 * i + 1] = static_cast<float>(
            a.drums.right[i] + d * (0.8 * a.bass.right[i] + a.chords.right[i] + a.arp.right[i]) +
            a.lead.right[i] + a.fx.right[i]);
    }
    Equalize(out.stereo, kRate);
    // Moved out last, as the Arranger is not used again after this.
    out.score = std::move(a.score);
    return out;
}

}  // namespace songsynth
