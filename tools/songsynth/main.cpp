// songsynth: writes the game's songs and effects as Ogg Vorbis from their descriptions.
//   songsynth song content/songs/song_1.json --ogg song_1.ogg --notes song_1.notes.json
//   songsynth effects content/sfx/effects.json --out-dir sfx/
//   songsynth analyze song_1.ogg [more.ogg ...]   loudness, true peak, clipping and bands as decoded
//   songsynth compare content/songs/*.json        how alike the songs' grooves and chords are
// The same description always gives the same files.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

#include "Effects.h"
#include "Loudness.h"
#include "Mastering.h"
#include "Song.h"
#include "platform/app/CommandLine.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/OggEncoder.h"
#include "platform/core/ExitCode.h"
#include "platform/core/Version.h"

namespace {

constexpr double kPeakLimitDb = -1.05;  // the decoded song's true peak at most, a little under -1 dBTP

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    return nlohmann::json::parse(in);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    std::filesystem::rename(temp, path);
}

void WriteOgg(const std::string& path, const std::vector<float>& samples, int channels, float quality) {
    auto ogg = zuv::OggEncoder::Encode(samples, channels, songsynth::kRate, quality);
    if (!ogg) throw std::runtime_error(ogg.error().message);
    WriteFile(path, std::string(ogg->begin(), ogg->end()));
}

// The decoded song is what the player hears: the codec's ripple lifts the peaks by a few tenths of
// a dB and moves the loudness a little, so the song is measured after decoding and mastered once more
// when it missed the targets.
std::string MasteredOgg(const std::vector<float>& mix) {
    songsynth::MasterTarget target;
    // What the codec takes off at this quality, found on the game's songs: most songs need one pass.
    target.trimDb = 0.9;
    target.ceilingDb = -2.6;
    std::string bytes;
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<float> mastered = mix;
        songsynth::MasterLoudness(mastered, songsynth::kRate, target);
        auto ogg = zuv::OggEncoder::Encode(mastered, 2, songsynth::kRate, 0.35f);
        if (!ogg) throw std::runtime_error(ogg.error().message);
        bytes.assign(ogg->begin(), ogg->end());
        auto clip = zuv::AudioClip::FromOgg(std::move(*ogg), "mastered", false);
        if (!clip) throw std::runtime_error(clip.error().message);
        const double lufs = songsynth::IntegratedLufs((*clip)->Samples(), songsynth::kRate);
        const double peak = songsynth::ToDb(songsynth::TruePeakLinear((*clip)->Samples()));
        const bool loudnessOk = std::fabs(lufs - target.lufs) <= 0.7, peakOk = peak <= kPeakLimitDb;
        if (loudnessOk && peakOk) break;
        if (!loudnessOk) target.trimDb += target.lufs - lufs;
        if (!peakOk) target.ceilingDb -= peak - kPeakLimitDb + 0.1;
    }
    return bytes;
}

// {"bpm": 128, "length": 95.0, "notes": [0.0, 0.469, ...]}: seconds from the song's start.
std::string NotesJson(double bpm, double length, const std::vector<double>& notes) {
    std::ostringstream out;
    auto number = [](double v, int decimals) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
        return std::string(buffer);
    };
    out << "{\"bpm\": " << (bpm == std::floor(bpm) ? number(bpm, 0) : number(bpm, 3))
        << ", \"length\": " << number(length, 3) << ", \"notes\": [";
    for (size_t i = 0; i < notes.size(); ++i) out << (i ? ", " : "") << number(notes[i], 3);
    out << "]}\n";
    return out.str();
}

// One line per file, as the game's decoder hands the samples to the mixer.
void Analyze(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto clip = zuv::AudioClip::FromOgg(std::move(bytes), path, false);
    if (!clip) throw std::runtime_error(clip.error().message);  // it names the file
    std::vector<float> stereo = (*clip)->Samples();
    if ((*clip)->Channels() == 1) {
        std::vector<float> mono = std::move(stereo);
        stereo.assign(mono.size() * 2, 0.0f);
        for (size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
    }
    const songsynth::Measurement m = songsynth::Measure(stereo, (*clip)->Frequency());
    std::printf("%s: %.1f LUFS, true peak %+.2f dBTP, %lld clipped samples, bands <250 Hz %.0f%% (%.1f dBFS), "
                "250-2k %.0f%% (%.1f), 2k-6k %.0f%% (%.1f), >6k %.0f%% (%.1f), through 500 Hz high-pass %.1f LU\n",
                path.c_str(), m.lufs, m.truePeak, static_cast<long long>(m.clipped), 100 * m.bandShare[0],
                m.bandLevel[0], 100 * m.bandShare[1], m.bandLevel[1], 100 * m.bandShare[2], m.bandLevel[2],
                100 * m.bandShare[3], m.bandLevel[3], m.phoneLufs - m.lufs);
}

// Each song's score in a line, then the most alike pair by groove and by chords.
void Compare(const std::vector<std::string>& paths) {
    std::vector<songsynth::Score> scores;
    for (const std::string& path : paths) {
        scores.push_back(songsynth::ComposeSong(songsynth::SongDescription::FromJson(ReadJson(path))));
        const songsynth::Score& s = scores.back();
        std::printf("%s: %zu bars, %zu tiles, lead from %.1f s, hook stated by %.1f s, %d lead phrases\n",
                    path.c_str(), s.chordRoots.size(), s.notes.size(), s.firstLead, s.hookEnd, s.leadPhrases);
    }
    double groove = 0.0, chords = 0.0;
    size_t ga = 0, gb = 0, ca = 0, cb = 0;
    for (size_t a = 0; a < scores.size(); ++a) {
        for (size_t b = a + 1; b < scores.size(); ++b) {
            const double g = songsynth::GrooveSimilarity(scores[a], scores[b]);
            const double c = songsynth::ChordSimilarity(scores[a], scores[b]);
            if (g > groove) std::tie(groove, ga, gb) = std::make_tuple(g, a, b);
            if (c > chords) std::tie(chords, ca, cb) = std::make_tuple(c, a, b);
        }
    }
    if (scores.size() < 2) return;
    std::printf("most alike groove: %.2f (%s, %s); most alike chords: %.2f (%s, %s)\n", groove, paths[ga].c_str(),
                paths[gb].c_str(), chords, paths[ca].c_str(), paths[cb].c_str());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the game's songs and effects as Ogg Vorbis"};
    app.set_version_flag("--version", zuv::Version::Line("zuvstepper-songsynth"));
    app.require_subcommand(1);
    std::string description, oggPath, notesPath, outDir;
    CLI::App* song = app.add_subcommand("song", "one song and its note times");
    song->add_option("description", description, "song description (JSON)")->required();
    song->add_option("--ogg", oggPath, "output Ogg Vorbis file")->required();
    song->add_option("--notes", notesPath, "output note times (JSON)")->required();
    CLI::App* effects = app.add_subcommand("effects", "every effect of a description file");
    effects->add_option("description", description, "effects description (JSON)")->required();
    effects->add_option("--out-dir", outDir, "folder for <name>.ogg")->required();
    std::vector<std::string> analyzed;
    CLI::App* analyze = app.add_subcommand("analyze", "measures Ogg files as the game decodes them");
    analyze->add_option("files", analyzed, "Ogg Vorbis files")->required();
    std::vector<std::string> compared;
    CLI::App* compare = app.add_subcommand("compare", "composes songs and says how alike they are");
    compare->add_option("descriptions", compared, "song descriptions (JSON)")->required();
    if (std::optional<int> done = zuv::CommandLine::Parse(app, argc, argv)) return *done;

    try {
        if (compare->parsed()) {
            Compare(compared);
        } else if (analyze->parsed()) {
            for (const std::string& path : analyzed) Analyze(path);
        } else if (song->parsed()) {
            const auto desc = songsynth::SongDescription::FromJson(ReadJson(description));
            const songsynth::RenderedSong rendered = songsynth::RenderSong(desc);
            WriteFile(oggPath, MasteredOgg(rendered.stereo));
            const double length = static_cast<double>(rendered.stereo.size() / 2) / songsynth::kRate;
            WriteFile(notesPath, NotesJson(desc.bpm, length, rendered.score.notes));
        } else {
            const nlohmann::json all = ReadJson(description);
            std::filesystem::create_directories(outDir);
            uint64_t seed = 1;
            for (const auto& [name, effect] : all.items()) {
                WriteOgg((std::filesystem::path(outDir) / (name + ".ogg")).string(),
                         songsynth::RenderEffect(effect, seed++), 1, 0.5f);
            }
        }
    } catch (const std::exception& e) {
        // A description that cannot be read or composed, or a file that cannot be written.
        std::fprintf(stderr, "songsynth: %s\n", e.what());
        return zuv::kExitInput;
    }
    return zuv::kExitSuccess;
}
