// levelgen: writes level maps from song note times.
//
//   levelgen --notes song_3.notes.json --speed 900 --level 3 --out Level_3.json
//   levelgen --catalogue content/Level.json --notes-dir build/content/songs --out-dir build/content/LevelData
//   levelgen --song my_song.ogg --speed 900 --level 13 --out Level_13.json [--notes-out my_song.notes.json]
//
// The second form writes Level_N.json for every level of the catalogue; a song without note times
// gets a steady fallback rhythm, so the build always has a playable map.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>  // isatty: the bar redraws in place only on a terminal
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "authoring/LevelGen.h"
#include "Onsets.h"
#include "authoring/MapCheck.h"
#include "platform/app/CommandLine.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/ExitCode.h"
#include "platform/core/Version.h"
#include "platform/io/Files.h"

namespace {

using zuv::kExitInput;
using zuv::kExitSuccess;

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes only when the text changed, so that an unchanged map does not rebuild what depends on it.
bool WriteIfChanged(const std::string& path, const std::string& text) {
    if (auto old = ReadFile(path); old && *old == text) return true;
    // A bare file name has no folder to make (and making "" would throw).
    std::error_code made;
    if (auto folder = std::filesystem::path(path).parent_path(); !folder.empty())
        std::filesystem::create_directories(folder, made);
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

// The length of an Ogg Vorbis song, 0 when it cannot be read.
double SongSeconds(const std::string& oggPath) {
    auto bytes = zuv::Files::ReadBytes(oggPath);
    if (!bytes) return 0;
    auto clip = zuv::AudioClip::FromOgg(std::move(*bytes), oggPath, true);
    return clip ? (*clip)->Length() : 0;
}

// The song's length from a note file, 0 when it does not say.
double SongLength(const std::string& notesPath) {
    auto text = ReadFile(notesPath);
    auto doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    return doc.is_object() && doc.contains("length") && doc["length"].is_number() ? doc["length"].get<double>() : 0.0;
}

std::optional<std::vector<double>> ReadNotes(const std::string& path) {
    auto text = ReadFile(path);
    if (!text) return std::nullopt;
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("notes") || !doc["notes"].is_array()) {
        std::cerr << "levelgen: " << path << " holds no note list\n";
        return std::nullopt;
    }
    std::vector<double> notes;
    for (const auto& v : doc["notes"])
        if (v.is_number()) notes.push_back(v.get<double>());
    std::sort(notes.begin(), notes.end());
    return notes;
}

struct Level {
    int id;
    float speed;
};

// The catalogue's levels with an id and a speed; empty (and the reason said) when it has none.
std::vector<Level> ReadCatalogue(const std::string& path) {
    std::vector<Level> levels;
    auto text = ReadFile(path);
    if (!text) {
        std::cerr << "levelgen: cannot read the catalogue " << path << "\n";
        return levels;
    }
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_discarded() && doc.is_object() && doc.contains("Level") && doc["Level"].is_array())
        for (const auto& rec : doc["Level"]) {
            // A field of another type counts as missing: asking it for a number would throw.
            auto whole = [&rec](const char* key) {
                return rec.is_object() && rec.contains(key) && rec[key].is_number() ? rec[key].get<int>() : 0;
            };
            if (whole("id") > 0 && whole("speed") > 0)
                levels.push_back({whole("id"), static_cast<float>(whole("speed"))});
        }
    if (levels.empty())
        std::cerr << "levelgen: " << path << " holds no \"Level\" list of levels with an id and a speed\n";
    return levels;
}

// Writes the map unless the game's map check finds it unplayable; prints every finding.
int Write(const std::vector<double>& notes, const levelgen::Settings& s, const std::string& out,
          double songSeconds = 0) {
    std::string text = levelgen::ToJson(levelgen::Generate(notes, s));
    MapCheck check;
    check.speed = s.speed;
    check.songSeconds = static_cast<float>(songSeconds);
    MapReport report = check.CheckText(text);
    for (const MapFinding& f : report.findings) std::cerr << "levelgen: " << out << ": " << f.Line() << "\n";
    if (report.Unplayable()) {
        std::cerr << "levelgen: " << out << " cannot be played; not written\n";
        return kExitInput;
    }
    if (!WriteIfChanged(out, text)) {
        std::cerr << "levelgen: cannot write " << out << "\n";
        return kExitInput;
    }
    return kExitSuccess;
}

// A bar on stderr while a long song is analysed: redrawn in place on a terminal, a line per quarter
// in a log.
class ProgressBar {
public:
    explicit ProgressBar(std::string what) : what(std::move(what)), terminal(isatty(STDERR_FILENO) != 0) {}
    void operator()(double done) {
        int percent = static_cast<int>(done * 100 + 0.5);
        if (terminal) {
            int filled = percent * kWidth / 100;
            std::fprintf(stderr, "\r%s [%s%s] %3d%%", what.c_str(), std::string(static_cast<size_t>(filled), '#').c_str(),
                         std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), percent);
            if (percent == 100) std::fputc('\n', stderr);
        } else if (percent / 25 != lastQuarter) {
            lastQuarter = percent / 25;
            std::fprintf(stderr, "%s: %d%%\n", what.c_str(), lastQuarter * 25);
        }
        std::fflush(stderr);
    }

private:
    static constexpr int kWidth = 40;
    std::string what;
    bool terminal;
    int lastQuarter = -1;
};

// Songs longer than this get a progress bar while their notes are found.
constexpr double kLongSong = 60;

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes level maps from song note times"};
    app.set_version_flag("--version", zuv::Version::Line("zuvstepper-levelgen"));
    std::string notesPath, outPath, cataloguePath, notesDir, outDir, songPath, notesOut;
    float speed = 1000;
    int level = 1, levelCount = 12;
    app.add_option("--notes", notesPath, "note times of one song (JSON with a \"notes\" array, seconds)");
    app.add_option("--song", songPath, "any Ogg Vorbis song: its note times are the onsets found in it")
        ->check(CLI::ExistingFile);
    app.add_option("--notes-out", notesOut, "with --song: also write the note times found");
    app.add_option("--speed", speed, "the level's speed in units per second")->check(CLI::Range(100.0f, 10000.0f));
    app.add_option("--level", level, "level id (seeds the choices, sets the difficulty)")->check(CLI::PositiveNumber);
    app.add_option("--levels", levelCount, "number of levels the difficulty rises over")->check(CLI::PositiveNumber);
    app.add_option("--out", outPath, "level map to write");
    app.add_option("--catalogue", cataloguePath, "level catalogue: write a map for each of its levels");
    app.add_option("--notes-dir", notesDir, "folder of song_N.notes.json files");
    app.add_option("--out-dir", outDir, "folder for Level_N.json");
    if (std::optional<int> done = zuv::CommandLine::Parse(app, argc, argv)) return *done;

    if (!cataloguePath.empty()) {
        if (outDir.empty()) {
            std::cerr << "levelgen: --catalogue needs --out-dir\n";
            return zuv::kExitInput;
        }
        auto levels = ReadCatalogue(cataloguePath);
        if (levels.empty()) return zuv::kExitInput;
        int status = zuv::kExitSuccess;
        for (const Level& l : levels) {
            std::string notesFile = notesDir + "/song_" + std::to_string(l.id) + ".notes.json";
            auto notes = ReadNotes(notesFile);
            if (!notes) notes = levelgen::FallbackNotes(l.id, 60.0);
            levelgen::Settings s{l.id, static_cast<int>(levels.size()), l.speed};
            const std::string out = outDir + "/Level_" + std::to_string(l.id) + ".json";
            status = std::max(status, Write(*notes, s, out, SongLength(notesFile)));
        }
        return status;
    }
    if ((notesPath.empty() && songPath.empty()) || outPath.empty()) {
        std::cerr << "levelgen: give --notes or --song with --out, or --catalogue and --out-dir (see --help)\n";
        return zuv::kExitInput;
    }
    if (!songPath.empty()) {
        const double songSeconds = SongSeconds(songPath);
        std::function<void(double)> progress;
        if (songSeconds > kLongSong) progress = ProgressBar("levelgen: finding the notes of " + songPath);
        auto onsets = levelgen::DetectOnsets(songPath, levelgen::kMinGap, progress);
        if (!onsets) {
            std::cerr << "levelgen: " << onsets.error().message << "\n";
            return zuv::kExitInput;
        }
        if (!notesOut.empty() && !WriteIfChanged(notesOut, nlohmann::json{{"notes", *onsets}}.dump())) {
            std::cerr << "levelgen: cannot write " << notesOut << "\n";
            return zuv::kExitInput;
        }
        return Write(*onsets, {level, levelCount, speed}, outPath, songSeconds);
    }
    auto notes = ReadNotes(notesPath);
    if (!notes) {
        std::cerr << "levelgen: cannot read note times from " << notesPath << "\n";
        return zuv::kExitInput;
    }
    return Write(*notes, {level, levelCount, speed}, outPath, SongLength(notesPath));
}
