// A designer's whole round with the real binary, headless: record to a song from the recorder's key
// script and keep the recording, load and export it from the game's input script, and play the map
// with autoplay. The tiles stand where they were placed and land on the song when their keys were
// pressed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

struct Outcome {
    int exitCode = -1;
    std::string output;
};

Outcome Zuv(const std::string& args, const std::string& outFile) {
    std::string cmd = std::string(ZUV_BINARY_DIR) + "/zuvstepper " + args + " >" + outFile + " 2>&1";
    int status = std::system(cmd.c_str());
    Outcome r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(outFile);
    r.output.assign(std::istreambuf_iterator<char>(o), {});
    return r;
}

void WriteKeys(const std::string& path, const std::vector<std::pair<double, std::string>>& keys) {
    std::ofstream out(path);
    for (const auto& [t, key] : keys) out << nlohmann::json{{"t", t}, {"key", key}}.dump() << "\n";
}

std::vector<nlohmann::json> Events(const std::string& trace, const std::string& ev) {
    std::vector<nlohmann::json> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) {
            auto e = nlohmann::json::parse(line);
            if (e["ev"] == ev) out.push_back(e);
        }
    return out;
}

TEST(RecordSession, RecordedKeysBecomeAMapThatAutoplayWinsOnTheBeat) {
    zuv::test::TempDir dir;
    const std::string song = std::string(ZUV_BINARY_DIR) + "/content/songs/song_1.ogg";
    const double space = 0.5;
    // Key times on the 60 fps frame grid, with gaps of 0.3 s to 0.9 s; X lays a moving tile.
    const std::vector<std::pair<double, std::string>> tiles = {
        {1.0, "A"}, {1.5, "S"}, {1.8, "D"}, {2.3, "F"}, {3.2, "Z"}, {3.7, "Q"},
        {4.0, "W"}, {4.5, "X"}, {5.0, "E"}, {5.5, "A"}, {6.0, "Z"}, {6.6, "D"},
    };
    std::vector<std::pair<double, std::string>> keys = {{space, "Space"}};
    keys.insert(keys.end(), tiles.begin(), tiles.end());
    keys.push_back({7.0, "Escape"});
    WriteKeys(dir.File("record.jsonl"), keys);
    const std::string common = " --speed 900 --out-dir " + dir.path + " --headless --data-dir " + dir.File("data");

    Outcome recorded = Zuv("record --song " + song + " --level 13 --keys " + dir.File("record.jsonl") + common,
                       dir.File("record.txt"));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    std::ifstream kept(dir.File("level_13.template.json"));
    ASSERT_TRUE(kept.good()) << recorded.output;
    nlohmann::json recording = nlohmann::json::parse(kept);
    ASSERT_EQ(recording["tiles"].size(), tiles.size() + 1);

    // K raises the level id before it loads: the export of level 13 starts from 12. This session
    // runs on the game's own input script.
    WriteKeys(dir.File("export.jsonl"), {{0.1, "K"}, {0.2, "L"}});
    std::ofstream(dir.File("export.jsonl"), std::ios::app) << "{\"quit\": true}\n";
    Outcome exported = Zuv("record --level 12 --input " + dir.File("export.jsonl") + common, dir.File("export.txt"));
    ASSERT_EQ(exported.exitCode, 0) << exported.output;
    EXPECT_NE(exported.output.find("STAR: 4 : 8 : 13 : 7-------TEXT: 3 : 5 : 8 : 10"), std::string::npos)
        << exported.output;
    EXPECT_NE(exported.output.find("Level_13.json (13 tiles, clean)"), std::string::npos) << exported.output;

    const std::string trace = dir.File("run.jsonl");
    Outcome played = Zuv("play-map --map " + dir.File("Level_13.json") + " --speed 900 --autoplay --headless --data-dir " +
                         dir.File("data") + " --trace " + trace,
                     dir.File("play.txt"));
    ASSERT_EQ(played.exitCode, 0) << played.output;

    auto placed = Events(trace, "tile");
    ASSERT_EQ(placed.size(), tiles.size() + 1);
    const float laneX[] = {0, -240, -80, 80, 240, -160, 0, 160};
    const std::string lanes = "?ASDFQWE";
    for (size_t i = 1; i < placed.size(); ++i) {
        const std::string& key = tiles[i - 1].second;
        EXPECT_EQ(placed[i]["moving"], key == "X") << i;
        if (key == "Z" || key == "X") continue;  // random x
        size_t lane = lanes.find(key);
        EXPECT_FLOAT_EQ(placed[i]["x"].get<float>(), laneX[lane]) << i;
        EXPECT_EQ(placed[i]["type"], static_cast<int>(lane) + 1) << i;
    }
    // Still tiles stand where the recording put them; a moving one sways from its first frame.
    for (size_t i = 1; i < placed.size(); ++i) {
        if (placed[i]["moving"].get<bool>()) continue;
        EXPECT_FLOAT_EQ(placed[i]["x"].get<float>(), recording["tiles"][i]["pos"][0].get<float>()) << i;
    }

    auto start = Events(trace, "start");
    ASSERT_EQ(start.size(), 1u);
    auto landings = Events(trace, "landing");
    ASSERT_EQ(landings.size(), tiles.size() + 1);
    const double physicsStep = 1.0 / 120.0;
    for (size_t i = 1; i < landings.size(); ++i) {
        EXPECT_TRUE(landings[i]["hit"].get<bool>()) << i;
        double onSong = landings[i]["t"].get<double>() - start[0]["t"].get<double>();
        EXPECT_NEAR(onSong, tiles[i - 1].first - space, physicsStep + 1e-6) << "tile " << i;
    }
}

}  // namespace

namespace {

// A recording that cannot be kept, or a map that cannot be written, is the session's failure: the
// designer's script learns it from the exit code, not only from a log line.
TEST(RecordSession, ARecordingOrMapThatCannotBeWrittenEndsWithAnInputError) {
    zuv::test::TempDir dir;
    // A folder where each file should go: the write is refused.
    std::filesystem::create_directories(dir.File("level_13.template.json"));
    std::filesystem::create_directories(dir.File("Level_2.json"));
    WriteKeys(dir.File("record.jsonl"), {{0.2, "Space"}, {0.5, "A"}, {1.0, "Escape"}});
    const std::string common = " --speed 900 --out-dir " + dir.path + " --headless --data-dir " + dir.File("data");
    const std::string keys = " --keys " + dir.File("record.jsonl");
    Outcome kept = Zuv("record --level 13" + keys + common, dir.File("record.txt"));
    EXPECT_EQ(kept.exitCode, 2) << kept.output;
    EXPECT_NE(kept.output.find("cannot keep the recording level_13"), std::string::npos) << kept.output;
    EXPECT_NE(kept.output.find("could not be written"), std::string::npos) << kept.output;

    // A recording of level 2 that K loads, then L cannot write.
    WriteKeys(dir.File("record2.jsonl"), {{0.2, "Space"}, {0.5, "A"}, {0.8, "S"}, {1.0, "Escape"}});
    Outcome recorded = Zuv("record --level 2 --keys " + dir.File("record2.jsonl") + common, dir.File("record2.txt"));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    WriteKeys(dir.File("export.jsonl"), {{0.1, "K"}, {0.2, "L"}, {0.3, "Escape"}});
    Outcome exported =
        Zuv("record --level 1 --keys " + dir.File("export.jsonl") + common, dir.File("export.txt"));
    EXPECT_EQ(exported.exitCode, 2) << exported.output;
    EXPECT_NE(exported.output.find("L: cannot write"), std::string::npos) << exported.output;
}

}  // namespace
