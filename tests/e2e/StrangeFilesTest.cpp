// What a player or a designer points the game at may be no file at all: a FIFO, or a link to a
// device that never ends. Every reader refuses it at once with a message, and the game goes on
// where it can. Each run is killed after 10 s, so a reader that blocks fails instead of hanging.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/GameRun.h"
#include "support/TestSupport.h"

namespace {

constexpr int kKilled = 128 + 9;  // the shell's status for a run that timeout had to kill

struct Strange {
    const char* kind;
    void Lay(const std::string& path) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (std::string(kind) == "fifo")
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        else
            std::filesystem::create_symlink("/dev/zero", path);
    }
};

struct Use {
    const char* what;
    const char* file;  // where the strange file lies, under the scratch folder
    const char* args;  // {data} and {scratch} are filled in
    int exitCode;
    const char* says;  // a part of the output
};

std::string Fill(std::string text, const zuv::test::TempDir& scratch) {
    const std::pair<std::string, std::string> fields[] = {{"{data}", scratch.File("data")},
                                                          {"{scratch}", scratch.path}};
    for (const auto& [key, value] : fields)
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

TEST(StrangeFiles, EveryReaderRefusesAFifoOrADeviceAtOnceWithAMessage) {
    const Use uses[] = {
        {"a designer's map", "map.json",
         "play-map --map {scratch}/map.json --speed 1000 --autoplay --headless --data-dir {data}", 2,
         "map.json is not a regular file"},
        {"a map to lint", "map.json", "lint-map {scratch}/map.json --speed 1000", 2, "is not a regular file"},
        {"an input script", "script.jsonl", "--headless --input {scratch}/script.jsonl --data-dir {data}", 3,
         "script.jsonl is not a regular file"},
        {"a song to import", "song.wav", "import {scratch}/song.wav --data-dir {data}", 2,
         "song.wav is not a regular file"},
        // The cached archive is refused and removed; the level's song is then fetched again, from a
        // folder that does not have it.
        {"a cached song", "data/song_2",
         "play-map --level 2 --autoplay --headless --content-url file://{scratch}/none/song_ --data-dir "
         "{data}",
         2, "song_2 is not a regular file"},
        // The song index is unreadable: no song of the player's is listed, and level 1 plays.
        {"the song index", "data/mysongs/index.json",
         "play-map --level 1 --autoplay --headless --data-dir {data}", 0, "index.json is not a regular file"},
    };
    for (const Strange strange : {Strange{"fifo"}, Strange{"link-to-device"}}) {
        for (const Use& use : uses) {
            SCOPED_TRACE(std::string(use.what) + ", " + strange.kind);
            zuv::test::TempDir scratch;
            std::filesystem::create_directories(scratch.File("none"));  // a content folder without songs
            strange.Lay(scratch.File(use.file));
            const std::string command = "timeout -s KILL 10 '" + std::string(ZUV_BINARY_DIR) +
                                        "/zuvstepper' " + Fill(use.args, scratch);
            const auto started = std::chrono::steady_clock::now();
            e2e::GameRun run = e2e::RunCommand(command, scratch.File("out.txt"));
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            ASSERT_NE(run.exitCode, kKilled) << "still reading after " << seconds << " s";
            EXPECT_EQ(run.exitCode, use.exitCode) << run.output;
            EXPECT_NE(run.output.find(use.says), std::string::npos) << run.output;
        }
    }
}

}  // namespace
