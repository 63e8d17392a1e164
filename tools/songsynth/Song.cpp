#include "Song.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "Dsp.h"
#include "Mastering.h"

namespace songsynth {
namespace {

constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};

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
        phase += hz / kRate;
        double v = std::sin(kTwoPi * phase) * std::exp(-t / 0.2);
        v = std::tanh(1.6 * v);
        if (t < 0.006) v += 0.6 * rnd.Signed() * std::exp(-t / 0.0012);  // the beater's click
        v *= Edge(t, length, 0.0, 0.02) * gain;
        bus.Add(start + i, v, v);
    }
}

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
    return Saw(phase, dt);
}

void BassNote(Bus& bus, const SongDescription& song, double t0, double length, int midi, double gain) {
    const double hz = MidiToHz(midi);
    Filter filter;
    double phase = 0.0, sub = 0.0;
    const size_t start = FrameAt(t0);
    for (size_t i = 0; i < static_cast<size_t>(length * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase = std::fmod(phase + hz / kRate, 1.0);
        sub = std::fmod(sub + hz / kRate, 1.0);
        double v = song.bassSound == "sub" ? std::tanh(2.0 * std::sin(kTwoPi * phase))
                                           : Oscillator(song.bassSound, phase, hz / kRate);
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
    const std::array<double, 3> detune = {std::pow(2.0, -0.1 / 12), 1.0, std::pow(2.0, 0.11 / 12)};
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
            env = Edge(t, length, std::min(0.3, 0.4 * length), std::min(0.3, 0.4 * length));
            cutoff = 900.0 + 3000.0 * song.brightness;
        } else {
            env = std::exp(-t / (style == "pluck" ? 0.3 : 0.14)) * Edge(t, length, 0.002, 0.02);
            cutoff = 900.0 + 4500.0 * song.brightness * std::exp(-t / 0.12);
        }
        const double l = left.Process(o[0] + 0.7 * o[1], cutoff, kRate, 0.9, 0);
        const double r = right.Process(o[2] + 0.7 * o[1], cutoff, kRate, 0.9, 0);
        bus.Add(start + i, l * env * gain, r * env * gain);
    }
}

void LeadNote(Bus& bus, const SongDescription& song, double t0, double length, int midi, double gain) {
    const double hz = MidiToHz(midi);
    const double ring = song.leadSound == "pluck" ? 0.35 : 0.06;
    const double total = length + ring;
    Filter filter;
    double phase = 0.0;
    const size_t start = FrameAt(t0);
    for (size_t i = 0; i < static_cast<size_t>(total * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double vibrato = t > 0.18 ? 0.004 * std::sin(kTwoPi * 5.5 * t) : 0.0;
        const double f = hz * (1.0 + vibrato);
        phase = std::fmod(phase + f / kRate, 1.0);
        double env;
        if (song.leadSound == "pluck") {
            env = std::exp(-t / 0.22);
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
    for (size_t i = d; i < bus.left.size(); ++i) {
        l[i] = static_cast<float>(bus.right[i - d] * 0.7 + r[i - d] * feedback);
        r[i] = static_cast<float>(bus.left[i - d] * 0.7 + l[i - d] * feedback);
    }
    for (size_t i = 0; i < bus.left.size(); ++i) {
        bus.left[i] += static_cast<float>(wet * l[i]);
        bus.right[i] += static_cast<float>(wet * r[i]);
    }
}

// [SECTION] Melody

struct Step {
    int at, length;  // in sixteenths within a two-bar phrase
};

const std::vector<std::vector<Step>>& Rhythms() {
    static const std::vector<std::vector<Step>> rhythms = {
        {{0, 3}, {3, 3}, {6, 2}, {8, 4}, {12, 2}, {14, 2}, {16, 3}, {19, 3}, {22, 2}, {24, 6}, {30, 2}},
        {{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 4}, {16, 2}, {18, 2}, {20, 4}, {24, 8}},
        {{0, 4}, {4, 2}, {6, 2}, {8, 4}, {12, 4}, {16, 6}, {22, 2}, {24, 4}, {28, 4}},
        {{0, 3}, {3, 3}, {6, 3}, {9, 3}, {12, 4}, {16, 3}, {19, 3}, {22, 3}, {25, 3}, {28, 4}},
        {{0, 2}, {4, 2}, {6, 2}, {8, 6}, {14, 2}, {16, 2}, {20, 2}, {22, 2}, {24, 8}},
    };
    return rhythms;
}

struct PhraseNote {
    int at, length, offset;  // offset: scale degrees above the bar's chord root
};

// A two-bar phrase: chord tones on the strong sixteenths, steps between, repeated over the chords.
std::vector<PhraseNote> MakePhrase(Random& rnd, int lift) {
    const auto& rhythm = Rhythms()[static_cast<size_t>(rnd.Below(static_cast<int>(Rhythms().size())))];
    std::vector<PhraseNote> phrase;
    int previous = 2 + lift;
    for (const Step& s : rhythm) {
        int offset;
        if (s.at % 4 == 0) {
            static const std::array<int, 4> chordTones = {0, 2, 4, 7};
            int best = chordTones[static_cast<size_t>(rnd.Below(4))] + lift;
            if (std::abs(best - previous) > 4) best = previous + (best > previous ? 2 : -2);
            offset = best;
        } else {
            offset = previous + (rnd.Below(2) == 0 ? 1 : -1) * (1 + rnd.Below(2));
        }
        offset = std::clamp(offset, -1, 9);
        phrase.push_back({s.at, s.length, offset});
        previous = offset;
    }
    return phrase;
}

// [SECTION] Arrangement

struct Arranger {
    const SongDescription& song;
    Clock clock;
    Bus drums, bass, chords, lead, arp, fx;
    std::vector<double> kicks;
    std::vector<double> notes;
    Random rnd;
    std::vector<PhraseNote> phraseA, phraseB;

    explicit Arranger(const SongDescription& s, size_t frames)
        : song(s),
          clock{s.Beat() / 4.0, s.swing},
          drums(frames),
          bass(frames),
          chords(frames),
          lead(frames),
          arp(frames),
          fx(frames),
          rnd(s.seed) {
        Random melody(s.seed * 7919 + 17);
        phraseA = MakePhrase(melody, 0);
        phraseB = MakePhrase(melody, 2);
    }

    int Degree(int degree) const {
        const auto& scale = song.minor ? kMinor : kMajor;
        const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
        const int index = degree - octave * 7;
        return scale[static_cast<size_t>(index)] + 12 * octave;
    }
    int Root(int bar) const { return song.chords[static_cast<size_t>(bar) % song.chords.size()]; }
    int Tonic() const { return 48 + song.key; }

    void Hit(double t, double gain) {
        Kick(drums, t, gain, rnd);
        kicks.push_back(t);
    }

    void DrumBar(const Section& s, int bar, int barInSection) {
        const bool lastBar = barInSection == s.bars - 1;
        for (int step = 0; step < 16; ++step) {
            const double t = clock.At(bar, step);
            const std::string& d = s.drums;
            const bool fourFloor = d != "break";
            if ((fourFloor && step % 4 == 0) || (d == "break" && step % 8 == 0)) Hit(t, 0.85);
            if ((d == "house" || d == "full") && (step == 4 || step == 12)) Clap(drums, t, 0.55, rnd);
            if (d == "break" && step == 12) Clap(drums, t, 0.35, rnd);
            if ((d == "house" || d == "full" || d == "break") && step % 4 == 2) {
                Noise(drums, t, 0.12, d == "break" ? 0.16 : 0.28, 7500.0, 2, 0.05, 0.2, rnd);
            }
            if (d == "full" && step % 2 == 1) Noise(drums, t, 0.05, 0.13, 9000.0, 2, 0.015, 0.3, rnd);
            if (d == "build") {
                // The roll tightens through the section: quarters, eighths, then sixteenths.
                const double progress = static_cast<double>(barInSection) / s.bars;
                const int every = progress < 0.5 ? 4 : progress < 0.75 || !lastBar ? 2 : 1;
                if (step % every == 0) Snare(drums, t, 0.25 + 0.35 * (progress + step / 64.0), rnd);
            }
            if (d == "full" && lastBar && step >= 12) Snare(drums, t, 0.3 + 0.05 * (step - 12), rnd);
        }
    }

    void BassBar(const Section& s, int bar) {
        const int midi = Tonic() - 12 + Degree(Root(bar));
        const double sx = clock.sixteenth;
        const double gain = 0.55;
        for (int step = 0; step < 16; ++step) {
            const double t = clock.At(bar, step);
            if (s.bass == "offbeat" && step % 4 == 2) BassNote(bass, song, t, 1.8 * sx, midi, gain);
            if (s.bass == "pulse" && step % 2 == 0) BassNote(bass, song, t, 1.6 * sx, midi, gain);
            if (s.bass == "rolling" && step % 4 != 0)
                BassNote(bass, song, t, 0.9 * sx, midi + (step == 15 ? 12 : 0), gain);
            if (s.bass == "long" && step == 0) BassNote(bass, song, t, 15.5 * sx, midi, gain * 0.8);
        }
    }

    std::vector<int> ChordNotes(int bar) const {
        std::vector<int> out;
        for (int k : {0, 2, 4}) {
            int m = Tonic() + 12 + Degree(Root(bar) + k);
            while (m > Tonic() + 19) m -= 12;
            while (m < Tonic() + 7) m += 12;
            out.push_back(m);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    void ChordBar(const Section& s, int bar) {
        const std::vector<int> notes = ChordNotes(bar);
        const double sx = clock.sixteenth;
        for (int m : notes) {
            if (s.chords == "pad") ChordNote(chords, song, clock.At(bar, 0), 16 * sx, m, 0.16, "pad");
            if (s.chords == "stab") {
                for (int step : {2, 6, 10, 14})
                    ChordNote(chords, song, clock.At(bar, step), 1.5 * sx, m, 0.2, "stab");
            }
            if (s.chords == "pluck") {
                for (int step : {0, 3, 6, 10, 12})
                    ChordNote(chords, song, clock.At(bar, step), 2.5 * sx, m, 0.17, "pluck");
            }
        }
        if (s.arp) {
            for (int step = 0; step < 16; ++step) {
                const int m = notes[static_cast<size_t>(step % 3)] + 12 * ((step / 3) % 2);
                const double t = clock.At(bar, step);
                const double hz = MidiToHz(m);
                const size_t start = FrameAt(t);
                double phase = 0.0;
                for (size_t i = 0; i < static_cast<size_t>(1.5 * sx * kRate); ++i) {
                    const double tt = static_cast<double>(i) / kRate;
                    phase = std::fmod(phase + hz / kRate, 1.0);
                    const double v = 0.12 * Square(phase, hz / kRate) * std::exp(-tt / 0.07) *
                                     Edge(tt, 1.5 * sx, 0.002, 0.01);
                    const double pan = (step % 2 == 0) ? -0.35 : 0.35;
                    arp.Add(start + i, v * (1.0 - pan), v * (1.0 + pan));
                }
            }
        }
    }

    // Returns the first offbeat eighth the lead starts in this bar, or -1.
    int LeadBar(const Section& s, int bar, int barInSection) {
        if (s.lead == "none") return -1;
        const std::vector<PhraseNote>& phrase = s.lead == "b" ? phraseB : phraseA;
        const int half = (barInSection % 2) * 16;
        int offbeat = -1;
        for (const PhraseNote& n : phrase) {
            if (n.at < half || n.at >= half + 16) continue;
            const int step = n.at - half;
            const int midi = Tonic() + 12 + Degree(Root(bar) + n.offset);
            LeadNote(lead, song, clock.At(bar, step), n.length * clock.sixteenth * 0.9, midi, 0.28);
            if (offbeat < 0 && step % 4 == 2) offbeat = step;
        }
        return offbeat;
    }

    void Riser(int firstBar, int bars) {
        Filter filter;
        const double t0 = clock.At(firstBar, 0), t1 = clock.At(firstBar + bars, 0);
        Random noise(song.seed + static_cast<uint64_t>(firstBar));
        for (size_t i = FrameAt(t0); i < FrameAt(t1); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double p = (t - t0) / (t1 - t0);
            // It cuts away just before the drop, leaving the drop's first hit clean.
            const double cut = std::clamp((t1 - 0.03 - t) / 0.03, 0.0, 1.0);
            const double v =
                0.12 * p * p * cut * filter.Process(noise.Signed(), 400.0 + 7000.0 * p * p, kRate, 2.0, 1);
            fx.Add(i, v, v);
        }
    }

    void Tile(double t) {
        if (notes.empty() || t - notes.back() >= 0.25 - 1e-9) notes.push_back(t);
    }

    void TilesBar(const Section& s, int bar, int leadOffbeat) {
        const bool sparse = s.drums == "break" || s.drums == "kick";
        for (int beat = 0; beat < 4; beat += sparse ? 2 : 1) {
            Tile(clock.At(bar, beat * 4));
            // Where an eighth lasts long enough to hop on, follow the lead once in a while.
            if (!sparse && leadOffbeat == beat * 4 + 2 && clock.sixteenth * 2 >= 0.25 && bar % 2 == 1) {
                Tile(clock.At(bar, leadOffbeat));
            }
        }
    }

    void Arrange() {
        int bar = 0;
        for (size_t index = 0; index < song.sections.size(); ++index) {
            const Section& s = song.sections[index];
            const bool lifts = s.drums == "full" && (index == 0 || song.sections[index - 1].drums != "full");
            if (index == 0 || lifts) Noise(drums, clock.At(bar, 0), 1.5, 0.12, 6000.0, 2, 0.5, 0.0, rnd);
            if (s.riser) Riser(bar, s.bars);
            for (int b = 0; b < s.bars; ++b, ++bar) {
                DrumBar(s, bar, b);
                BassBar(s, bar);
                ChordBar(s, bar);
                TilesBar(s, bar, LeadBar(s, bar, b));
            }
        }
        // The closing hit: kick, crash and the tonic, the level's last tile.
        const double end = clock.At(bar, 0);
        Hit(end, 1.0);
        const double tail = song.length - end;
        Noise(drums, end, tail, 0.25, 5000.0, 2, 0.7, 0.0, rnd);
        BassNote(bass, song, end, 1.2, Tonic() - 12, 0.6);
        for (int m : ChordNotes(0)) ChordNote(chords, song, end, tail - 0.05, m, 0.14, "pad");
        Tile(end);
    }

    // Bass, chords and arpeggio duck under each kick, the pump of a dance track.
    std::vector<float> Duck() const {
        std::vector<float> duck(drums.left.size(), 1.0f);
        size_t next = 0;
        double last = -10.0;
        for (size_t i = 0; i < duck.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            while (next < kicks.size() && kicks[next] <= t) last = kicks[next++];
            duck[i] = static_cast<float>(1.0 - 0.55 * std::exp(-(t - last) / 0.09));
        }
        return duck;
    }
};

}  // namespace

SongDescription SongDescription::FromJson(const nlohmann::json& j) {
    SongDescription s;
    s.title = j.value("title", std::string{});
    s.bpm = j.at("bpm").get<double>();
    s.length = j.at("length").get<double>();
    s.key = KeyFromName(j.at("key").get<std::string>());
    s.minor = j.value("mode", std::string("major")) == "minor";
    s.seed = j.value("seed", 1ull);
    s.chords = j.at("chords").get<std::vector<int>>();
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
        sec.arp = js.value("arp", false);
        sec.riser = js.value("riser", false);
        s.sections.push_back(sec);
    }
    if (s.bpm < 60 || s.bpm > 200) throw std::runtime_error("bpm out of range");
    if (s.chords.empty() || s.sections.empty()) throw std::runtime_error("a song needs chords and sections");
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

RenderedSong RenderSong(const SongDescription& song) {
    const double length = song.length;
    const auto frames = static_cast<size_t>(std::llround(length * kRate));
    Arranger a(song, frames);
    a.Arrange();
    Echo(a.lead, song.Beat() * 0.75, 0.35, 0.35);
    const std::vector<float> duck = a.Duck();

    RenderedSong out;
    out.stereo.resize(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        const double d = duck[i];
        out.stereo[2 * i] = static_cast<float>(a.drums.left[i] +
                                               d * (0.8 * a.bass.left[i] + a.chords.left[i] + a.arp.left[i]) +
                                               0.9 * a.lead.left[i] + a.fx.left[i]);
        out.stereo[2 * i + 1] = static_cast<float>(
            a.drums.right[i] + d * (0.8 * a.bass.right[i] + a.chords.right[i] + a.arp.right[i]) +
            0.9 * a.lead.right[i] + a.fx.right[i]);
    }
    Equalize(out.stereo, kRate);
    out.notes = std::move(a.notes);
    return out;
}

}  // namespace songsynth
