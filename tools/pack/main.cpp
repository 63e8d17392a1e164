// pack: writes the song archives the content server hands out, and the manifest the game checks
// every downloaded archive against.
//
//   pack --catalogue content/Level.json --songs-dir build/content/songs
//        --out-dir build/content/server --manifest build/content/SongArchives.json   (one line)
//   pack --songs-dir my_songs --level 13 --out-dir upload --manifest SongArchives.json
//
// The archive of level N is the file song_N (no extension): a zip holding song_N.ogg, stored as it
// is (Ogg is compressed already). Level 1's song ships with the app and is never packed. The
// manifest maps each id to the archive's size and SHA-256:
//   {"2": {"size": 1509284, "sha256": "3f5c..."}, ...}
// The packed levels are added to the manifest, or replace their entries; every other level in it
// stays as it was, so a new song does not take the published ones out of the game. The same songs
// always give the same bytes, archives and manifest alike.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ManifestFile.h"
#include "platform/app/CommandLine.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/ExitCode.h"
#include "platform/core/Version.h"
#include "platform/io/Archive.h"
#include "platform/io/Files.h"
#include "platform/io/Sha256.h"

namespace {

using namespace zuv;

struct Options {
    std::string catalogue;
    std::string songsDir;
    std::string outDir;
    std::string manifest;
    std::vector<int> levels;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "pack: %s\n", message.c_str());
    return kExitInput;
}

// The ids to pack: those given, or every level of the catalogue after the first.
Result<std::set<int>> LevelIds(const Options& options) {
    std::set<int> ids(options.levels.begin(), options.levels.end());
    if (options.catalogue.empty()) return ids;
    Result<std::string> text = Files::ReadText(options.catalogue);
    if (!text) return text.error();
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.contains("Level") || !doc["Level"].is_array())
        return Error{options.catalogue + " holds no \"Level\" list"};
    for (const auto& record : doc["Level"])
        if (record.contains("id") && record["id"].is_number_integer()) ids.insert(record["id"].get<int>());
    return ids;
}

// One archive; its entry in the manifest.
Result<SongArchives::Expected> PackOne(const Options& options, int id) {
    std::string name = "song_" + std::to_string(id);
    std::string songPath = Files::Join(options.songsDir, name + ".ogg");
    Result<std::vector<uint8_t>> song = Files::ReadBytes(songPath);
    if (!song) return song.error();
    // A song the game could not play is not published.
    if (auto clip = AudioClip::FromOgg(*song, name + ".ogg", true); !clip)
        return Error{songPath + ": " + clip.error().message};
    std::string archivePath = Files::Join(options.outDir, name);
    Status written = Archive::Write(archivePath, {{name + ".ogg", std::move(*song)}});
    if (!written) return written.error();
    Result<Sha256::FileDigest> digest = Sha256::OfFile(archivePath);
    if (!digest) return digest.error();
    return SongArchives::Expected{digest->size, digest->hex};
}

int Run(const Options& options) {
    Result<std::set<int>> ids = LevelIds(options);
    if (!ids) return Fail(ids.error().message);
    // Before anything is packed: a manifest that is not one stops the run with nothing changed.
    Result<SongArchives> manifest = ManifestFile::Read(options.manifest);
    if (!manifest) return Fail(manifest.error().message + "; it is left as it is");
    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    if (ec) return Fail("cannot create " + options.outDir + ": " + ec.message());
    size_t packed = 0;
    for (int id : *ids) {
        if (id < 2) continue;  // level 1's song ships with the app
        Result<SongArchives::Expected> entry = PackOne(options, id);
        if (!entry) return Fail(entry.error().message);
        manifest->Put(id, std::move(*entry));
        ++packed;
    }
    if (packed == 0) return Fail("no level to pack (give --catalogue or --level N with N >= 2)");
    Status written = ManifestFile::Write(options.manifest, *manifest);
    if (!written) return Fail(written.error().message);
    std::printf("pack: %zu archives in %s, manifest %s (%zu levels)\n", packed, options.outDir.c_str(),
                options.manifest.c_str(), manifest->Count());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App cli{"Packs the song archives for the content server and writes their manifest"};
    cli.set_version_flag("--version", zuv::Version::Line("zuvstepper-pack"));
    cli.add_option("--catalogue", options.catalogue, "pack every level of this catalogue after level 1")
        ->check(CLI::ExistingFile);
    cli.add_option("--level", options.levels, "pack this level (repeatable)")->check(CLI::Range(2, 1000000));
    cli.add_option("--songs-dir", options.songsDir, "folder holding song_N.ogg")->required()->check(CLI::ExistingDirectory);
    cli.add_option("--out-dir", options.outDir, "folder the archives song_N go to")->required();
    cli.add_option("--manifest", options.manifest,
                   "the manifest to add the packed levels to (SongArchives.json; started when missing)")
        ->required();
    if (std::optional<int> done = zuv::CommandLine::Parse(cli, argc, argv)) return *done;
    return Run(options);
}
