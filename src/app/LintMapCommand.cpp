/*
 * Registers the `lint-map` sub-command, which reads a map, has `MapCheck` judge it at the given
 * speed and song length, and prints the findings followed by a verdict. The report's exit code
 * picks the verdict's wording and is also what the process ends with. A map or song that cannot be
 * opened stops the command before any check, with the reason on stderr.
 */
#include "app/LintMapCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "authoring/MapCheck.h"
#include "authoring/SongFile.h"
#include "platform/app/CommandLine.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/ExitCode.h"
#include "platform/io/Files.h"

using namespace zuv;

namespace {

struct Options {
    std::string map;
    float speed = 0;
    std::string song;
    // Stays 0 when neither `--song` nor `--song-seconds` is given, and reaches the check as that
    // 0.
    float songSeconds = 0;
};

Options options;

int Run() {
    Result<std::string> text = Files::ReadText(options.map);
    if (!text) {
        std::fprintf(stderr, "lint-map: %s\n", text.error().message.c_str());
        return kExitInput;
    }
    MapCheck check;
    check.speed = options.speed;
    check.songSeconds = options.songSeconds;
    if (!options.song.empty()) {
        Result<std::shared_ptr<AudioClip>> clip = SongFile::Open(options.song);
        if (!clip) {
            std::fprintf(stderr, "lint-map: %s\n", clip.error().message.c_str());
            return kExitInput;
        }
        // Replaces the typed length without a conflict, since the parser refuses `--song` together
        // with `--song-seconds`.
        check.songSeconds = static_cast<float>((*clip)->Length());
    }
    MapReport report = check.CheckText(*text);
    for (const MapFinding& f : report.findings)
        std::printf("%s: %s\n", options.map.c_str(), f.Line().c_str());
    // Any code other than success or `kExitLost` reads as unplayable, so a new exit code in the
    // report would fall there too.
    const char* verdict = report.ExitCode() == kExitSuccess ? "clean"
                          : report.ExitCode() == kExitLost  ? "playable, with warnings"
                                                            : "unplayable";
    std::printf("%s: %zu tiles, %s\n", options.map.c_str(), report.tiles.size(), verdict);
    return report.ExitCode();
}

}  // namespace

void AddLintMapCommand(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand(
        "lint-map", "Check that a level map can be played (exit 0 clean, 1 warnings, 2 unplayable)");
    cmd->add_option("map", options.map, "the level map file")->required();
    // Required, so the default of 0 never reaches the check.
    cmd->add_option("--speed", options.speed, "the level's speed, units per second")
        ->required()
        ->check(CLI::Range(100.0f, 10000.0f));
    auto* song = cmd->add_option("--song", options.song,
                                 "the level's song (Ogg Vorbis): checks the tiles against its end")
                     ->check(CLI::ExistingFile);
    cmd->add_option("--song-seconds", options.songSeconds, "the song's length, instead of --song")
        ->check(CLI::PositiveNumber)
        ->excludes(song);
    cmd->callback([] { CommandLine::End(Run()); });
}
