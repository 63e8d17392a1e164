// Every program of the game ends with the same codes: 0 done, 1 a run lost or findings, 2 a usage
// or input error, 3 a script error, 4 the time limit. Run as a script runs them: the real binaries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "platform/app/CommandLine.h"
#include "support/TestSupport.h"

namespace {

e2e::GameRun RunProgram(const zuv::test::TempDir& scratch, const std::string& program, const std::string& args) {
    return e2e::RunCommand("'" + std::string(ZUV_BINARY_DIR) + "/" + program + "' " + args, scratch.File("out.txt"));
}

struct Case {
    std::string program;  // in the build tree
    std::string args;
    int exitCode;
    std::string says;  // a part of the output
};

// Each program and command: a bad option is CLI11's message and 2, --help lists the codes and is 0.
TEST(ExitCodes, EveryProgramEndsBadOptionsWithTwoAndListsTheCodesInItsHelp) {
    zuv::test::TempDir scratch;
    const std::string codes = zuv::CommandLine::ExitCodesHelp();
    const std::string cli11 = "Run with --help for more information.";
    const std::vector<std::string> programs = {"zuvstepper",
                                               "zuvstepper play-map",
                                               "zuvstepper record",
                                               "zuvstepper lint-map",
                                               "zuvstepper import",
                                               "levelgen",
                                               "songsynth",
                                               "songsynth song",
                                               "pack",
                                               "zuvstepper-content-server",
                                               "iconpng"};
    for (const std::string& line : programs) {
        SCOPED_TRACE(line);
        const std::string program = line.substr(0, line.find(' '));
        const std::string command =
            line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
        e2e::GameRun bad = RunProgram(scratch, program, command + " --no-such-option");
        EXPECT_EQ(bad.exitCode, 2) << bad.output;
        EXPECT_NE(bad.output.find(cli11), std::string::npos) << bad.output;
        e2e::GameRun help = RunProgram(scratch, program, command + " --help");
        EXPECT_EQ(help.exitCode, 0) << help.output;
        EXPECT_NE(help.output.find(codes), std::string::npos) << help.output;
        if (command.empty()) {
            e2e::GameRun version = RunProgram(scratch, program, "--version");
            EXPECT_EQ(version.exitCode, 0) << version.output;
        }
    }
}

// Values CLI11 refuses, files that are missing or are not what they should be: all input errors,
// each with a message naming what is wrong.
TEST(ExitCodes, BadValuesAndFilesThatCannotBeUsedAreInputErrors) {
    zuv::test::TempDir scratch;
    const std::string dir = scratch.path, missing = scratch.File("missing"),
                      data = " --data-dir '" + dir + "/data'";
    const std::string map = scratch.File("map.json");
    std::ofstream(map) << R"({"ListNote":[{"type":1,"pos":[0,0,0],"numhide":0,"ismove":0},)"
                       << R"({"type":2,"pos":[0,400,0],"numhide":0,"ismove":0}]})";
    std::ofstream(scratch.File("ads.json")) << "{\"fill\": ";
    std::ofstream(scratch.File("notes.json")) << "{\"notes\": [0.5, 1.0, 1.5]}";
    const std::string notSong = "/etc/passwd";  // there, readable, and no song
    const std::string cannotOpen = notSong + " cannot be opened as a song";
    const std::vector<Case> cases = {
        // What CLI11 checks.
        {"zuvstepper", "--dt 5 --headless", 2, "--dt"},
        {"zuvstepper", "--ads-viewer nobody --headless", 2, "--ads-viewer"},
        {"zuvstepper", "--ads '" + scratch.File("ads.json") + "' --headless", 2, "--ads"},
        {"zuvstepper", "--input '" + missing + "' --headless", 2, missing},
        {"zuvstepper", "play-map --level -3 --headless", 2, "--level"},
        {"zuvstepper", "record --speed 900 --headless", 2, "--level is required"},
        {"zuvstepper", "lint-map '" + map + "' --speed 900 --song-seconds 5 --song '" + notSong + "'", 2,
         "excludes"},
        {"zuvstepper", "import --difficulty deadly x.wav" + data, 2, "--difficulty"},
        {"songsynth", "", 2, "A subcommand is required"},
        // An empty data folder names none: never the player's own folder in its place.
        {"zuvstepper", "--data-dir '' --headless --frames 1", 2, "--data-dir"},
        {"zuvstepper", "play-map --level 1 --headless --autoplay --data-dir ''", 2, "--data-dir"},
        {"zuvstepper", "import x.wav --data-dir ''", 2, "--data-dir"},
        {"zuvstepper", "record --level 13 --speed 900 --headless --data-dir ''", 2, "--data-dir"},
        {"zuvstepper-content-server", "--dir '" + missing + "'", 2, missing},
        // What the programs find themselves.
        {"zuvstepper", "--content-dir '" + missing + "' --headless", 2, missing},
        {"zuvstepper", "play-map --level 99 --headless" + data, 2, "no level 99"},
        {"zuvstepper", "lint-map '" + missing + "' --speed 900", 2, missing},
        {"zuvstepper", "import '" + missing + "'" + data, 2, missing},
        {"zuvstepper", "import '" + notSong + "'" + data, 2, "cannot be read as a song"},
        {"zuvstepper", "import --remove 100001" + data, 2, "100001"},
        {"levelgen", "--notes '" + missing + "' --out '" + scratch.File("Level_1.json") + "'", 2, missing},
        {"levelgen", "--catalogue '" + missing + "' --out-dir '" + dir + "/levels'", 2, missing},
        {"levelgen", "--notes '" + scratch.File("notes.json") + "'", 2, "--out"},
        {"songsynth", "song '" + missing + "' --ogg '" + dir + "/a.ogg' --notes '" + dir + "/a.json'", 2,
         missing},
        {"pack",
         "--level 5 --songs-dir '" + dir + "' --out-dir '" + dir + "/server' --manifest '" + dir + "/m.json'",
         2, "song_5.ogg"},
        // (iconpng's unusable SVG, 2 as well, is left to a hand check: it goes through SDL, which the
        // leak checker faults for an allocation of SDL's own.)
        // A song that is no song: said, and nothing starts.
        {"zuvstepper",
         "record --song " + notSong + " --level 13 --speed 900 --headless --out-dir '" + dir + "/rec'", 2,
         cannotOpen},
        {"zuvstepper",
         "play-map --map '" + map + "' --speed 900 --song " + notSong + " --headless --autoplay" + data, 2,
         cannotOpen},
        {"zuvstepper", "lint-map '" + map + "' --speed 900 --song " + notSong, 2, cannotOpen},
        {"levelgen", "--song " + notSong + " --out '" + scratch.File("Level_13.json") + "'", 2, cannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.args);
        e2e::GameRun o = RunProgram(scratch, c.program, c.args);
        EXPECT_EQ(o.exitCode, c.exitCode) << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.File("rec"))) << "the recorder started without its song";
    EXPECT_FALSE(std::filesystem::exists(scratch.File("Level_13.json")));
}

}  // namespace
