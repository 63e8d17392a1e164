// songsynth: writes the game's songs and effects as Ogg Vorbis from their descriptions.
//   songsynth song content/songs/song_1.json --ogg song_1.ogg --notes song_1.notes.json
//   songsynth effects content/sfx/effects.json --out-dir sfx/
// The same description always gives the same files.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "Effects.h"
#include "Song.h"
#include "platform/audio/OggEncoder.h"
#include "platform/core/Version.h"

namespace {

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
    CLI11_PARSE(app, argc, argv);

    try {
        if (song->parsed()) {
            const auto desc = songsynth::SongDescription::FromJson(ReadJson(description));
            const songsynth::RenderedSong rendered = songsynth::RenderSong(desc);
            WriteOgg(oggPath, rendered.stereo, 2, 0.35f);
            const double length = static_cast<double>(rendered.stereo.size() / 2) / songsynth::kRate;
            WriteFile(notesPath, NotesJson(desc.bpm, length, rendered.notes));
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
        std::fprintf(stderr, "songsynth: %s\n", e.what());
        return 1;
    }
    return 0;
}
