/*
 * Registers the `import` sub-command and carries out one of three jobs on the player's own songs:
 * adding a file, laying an imported song's level again, or removing a song. Parsing fills one
 * shared set of options, then the callback calls `Run`, which settles the data folder and takes
 * its lock before the song list is read or changed. Each job returns an exit code that travels
 * back through `Run` to `CommandLine::End`. Results go to stdout, progress and refusals to stderr.
 */
#include "app/ImportCommand.h"

#include <unistd.h>  // isatty: the progress redraws in place only on a terminal

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "import/MySongs.h"
#include "import/SongImport.h"
#include "platform/app/CommandLine.h"
#include "platform/core/Engine.h"
#include "platform/core/ExitCode.h"
#include "platform/io/DataFolderLock.h"
#include "platform/io/Files.h"
#include "progress/DATA.h"

using namespace zuv;

namespace {

struct Options {
    std::string file;
    // Also the value `--again` uses when `--difficulty` is left out: a song first laid as hard is
    // then laid again as normal.
    std::string difficulty = "normal";
    std::string dataDir;
    int remove = 0;
    int again = 0;
};

// At namespace scope because the parser keeps references to these fields and writes them after
// `AddImportCommand` has returned.
Options options;

class Progress {
public:
    void operator()(double done) {
        int percent = static_cast<int>(done * 100 + 0.5);
        // The carriage return goes back to the line's start, and the padded width makes 5% cover
        // as many columns as 100%, so no old digits remain. The newline waits for 100%.
        if (terminal) {
            std::fprintf(stderr, "\rimport: analysing %3d%%", percent);
            if (percent == 100) std::fputc('\n', stderr);
        } else if (percent / 25 != quarter) {
            // Whole-number division gives one line per quarter: 0.13 becomes 13% and quarter 0,
            // printed as 0%; 0.26 becomes 26% and quarter 1, printed as 25%.
            quarter = percent / 25;
            std::fprintf(stderr, "import: analysing %d%%\n", quarter * 25);
        }
        std::fflush(stderr);
    }

private:
    bool terminal = isatty(STDERR_FILENO) != 0;
    // Matches no real quarter, so the first report is printed even at 0%.
    int quarter = -1;
};

// The progress store is needed to forget a removed song's stars; it lives on a scene object.
int Remove() {
    // An id that names no song is a mistake to say, not a removal to report.
    const std::vector<MySong> songs = MySongs::Read();
    if (std::none_of(songs.begin(), songs.end(), [](const MySong& s) { return s.id == options.remove; })) {
        std::fprintf(stderr, "import: there is no imported song %d in %s\n", options.remove,
                     MySongs::Folder().c_str());
        return kExitInput;
    }
    GameObject* holder = GameObject::Create("DATA");
    holder->AddComponent<DATA>();
    Status removed = MySongs::Remove(options.remove);
    // Runs before the result is looked at, so failure and success both pass through it.
    Engine::Get().Reset();
    if (!removed) {
        std::fprintf(stderr, "import: %s\n", removed.error().message.c_str());
        return kExitInput;
    }
    std::printf("removed: level %d\n", options.remove);
    return kExitSuccess;
}

void PrintLevel(const MySong& song) {
    // A tempo of 0 or less is left out; 127.6 prints as ", 128 bpm". The temporary string behind
    // `c_str()` lives until the whole `printf` call ends.
    std::printf(
        "%d tiles at speed %d, %.0f s%s, %s\n", song.tiles, song.speed, song.seconds,
        song.bpm > 0 ? (", " + std::to_string(static_cast<int>(song.bpm + 0.5)) + " bpm").c_str() : "",
        song.difficulty.c_str());
}

int LayAgain() {
    const std::vector<MySong> songs = MySongs::Read();
    auto song =
        std::find_if(songs.begin(), songs.end(), [](const MySong& s) { return s.id == options.again; });
    if (song == songs.end()) {
        std::fprintf(stderr, "import: there is no imported song %d in %s\n", options.again,
                     MySongs::Folder().c_str());
        return kExitInput;
    }
    Result<MySong> laid = SongImport::LayAgain(*song, options.difficulty, Progress());
    if (!laid) {
        std::fprintf(stderr, "import: song %d: %s\n", options.again, laid.error().message.c_str());
        return kExitInput;
    }
    PrintLevel(*laid);
    std::printf("laid again: level %d \"%s\"\n", laid->id, laid->title.c_str());
    return kExitSuccess;
}

int Run() {
    // Must come before the lock, which is taken on whatever folder `Files::DataDir()` then names.
    if (!options.dataDir.empty()) Files::SetDataDir(options.dataDir);
    if (std::string held = DataFolderLock::Hold(Files::DataDir()); !held.empty()) {
        std::fprintf(stderr, "import: %s\n", held.c_str());
        return kExitInput;
    }
    // Zero means the option was not given. Removal wins over laying again, and both win over a
    // file named on the same command line.
    if (options.remove != 0) return Remove();
    if (options.again != 0) return LayAgain();
    if (options.file.empty()) {
        std::fprintf(stderr, "import: give the song's file, or --remove ID\n");
        return kExitInput;
    }
    Result<MySong> song = SongImport::Import(options.file, options.difficulty, Progress());
    if (!song) {
        std::fprintf(stderr, "import: %s: %s\n", options.file.c_str(), song.error().message.c_str());
        return kExitInput;
    }
    PrintLevel(*song);
    std::printf("imported: level %d \"%s\"\n", song->id, song->title.c_str());
    return kExitSuccess;
}

}  // namespace

void AddImportCommand(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand(
        "import", "Add a song of your own (WAV, FLAC, Ogg, Opus, MP3) with a level laid to it");
    cmd->add_option("file", options.file, "the song's file");
    cmd->add_option("--difficulty", options.difficulty, "how demanding the level is")
        ->check(CLI::IsMember({"easy", "normal", "hard"}));
    zuv::CommandLine::NotEmpty(
        cmd->add_option("--data-dir", options.dataDir, "the game's data folder (where the song is kept)"));
    cmd->add_option("--remove", options.remove, "delete this imported song and its best stars")
        ->check(CLI::Range(MySongs::kFirstId, 999999999));
    cmd->add_option("--again", options.again, "lay this imported song's level again at --difficulty")
        ->check(CLI::Range(MySongs::kFirstId, 999999999));
    cmd->callback([] { CommandLine::End(Run()); });
}
