// The real binary plays level maps headless, and its trace shows the run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/render/PixelBuffer.h"

namespace {

struct MapRun {
    int exitCode = -1;
    std::string output;                 // stdout and stderr
    std::vector<nlohmann::json> trace;  // one event per line
};

class PlayMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zuv_e2e_XXXXXX";
        dir = mkdtemp(pattern);
        // Every song as if downloaded before: the delivery finds them in the cache, no server needed.
        std::filesystem::create_directories(dir + "/data");
        for (const auto& archive : std::filesystem::directory_iterator(std::string(ZUV_BINARY_DIR) + "/content/server"))
            std::filesystem::copy_file(archive.path(), dir + "/data/" + archive.path().filename().string());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    MapRun PlayMap(const std::string& args) {
        MapRun run;
        std::string trace = dir + "/trace.jsonl";
        std::string out = dir + "/out.txt";
        std::string cmd = std::string(ZUV_BINARY_DIR) + "/zuvstepper play-map " + args + " --data-dir " + dir +
                          "/data --trace " + trace + " >" + out + " 2>&1";
        int status = std::system(cmd.c_str());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream o(out);
        run.output.assign(std::istreambuf_iterator<char>(o), {});
        std::ifstream t(trace);
        for (std::string line; std::getline(t, line);)
            if (!line.empty()) run.trace.push_back(nlohmann::json::parse(line));
        return run;
    }

    std::vector<nlohmann::json> Events(const MapRun& run, const std::string& ev) {
        std::vector<nlohmann::json> out;
        for (const auto& e : run.trace)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }

    std::string dir;
};

// Level 6 (124 beats a minute): its notes fall between the frames of 60 Hz, so a
// landing decided a frame early or late shows.
TEST_F(PlayMapTest, AutoplayClearsALevelOnTheBeat) {
    const double dt = 1.0 / 60.0, physicsStep = 1.0 / 120.0;
    MapRun run = PlayMap("--level 6 --autoplay --headless");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    auto tiles = Events(run, "tile");
    ASSERT_GT(tiles.size(), 20u);
    const int n = static_cast<int>(tiles.size());
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(tiles[static_cast<size_t>(i)]["i"], i);
        EXPECT_EQ(tiles[static_cast<size_t>(i)]["active"], i < 5);
    }
    int stars = 0;
    for (const auto& t : tiles) stars += t["star"].get<bool>();
    EXPECT_EQ(stars, 3);

    auto start = Events(run, "start");
    ASSERT_EQ(start.size(), 1u);
    const double t0 = start[0]["t"], y0 = start[0]["y"], speed = start[0]["speed"];
    EXPECT_EQ(speed, 1000.0);  // level 6 of the catalogue

    // Every landing is seen on the first frame at or after its note: never before it.
    auto landings = Events(run, "landing");
    ASSERT_EQ(static_cast<int>(landings.size()), n);
    int offGrid = 0;
    for (int i = 0; i < n; ++i) {
        const auto& l = landings[static_cast<size_t>(i)];
        EXPECT_EQ(l["i"], i);
        EXPECT_TRUE(l["hit"].get<bool>()) << "tile " << i;
        double error = l["t"].get<double>() - (t0 + (l["tile_y"].get<double>() - y0) / speed);
        EXPECT_GE(error, -1e-5) << "tile " << i << " landed before its note";
        EXPECT_LT(error, dt + physicsStep) << "tile " << i << " landed late";
        offGrid += error > 1e-3;
    }
    EXPECT_GT(offGrid, n / 2);  // the level does what it is here for

    auto summary = Events(run, "summary");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(run.trace.back()["ev"], "summary");
    EXPECT_EQ(summary[0]["result"], "win");
    EXPECT_EQ(summary[0]["score"], n - 1);
    EXPECT_EQ(summary[0]["stars"], 3);
    auto scores = Events(run, "score");
    ASSERT_FALSE(scores.empty());
    EXPECT_EQ(scores.back()["value"], n - 1);
    int wins = 0;
    for (const auto& e : Events(run, "log")) wins += e["text"] == "WIN";
    EXPECT_EQ(wins, 1);
}

TEST_F(PlayMapTest, DesignerMapWithASidewaysTile) {
    std::ofstream(dir + "/map.json")
        << R"({"ListNote":[{"type":1,"pos":[0,0,0],"numhide":0,"ismove":0},)"
        << R"({"type":2,"pos":[0,400,0],"numhide":0,"ismove":0},{"type":3,"pos":[250,800,0],"numhide":0,"ismove":0}]})";
    // Autoplay steers: a win.
    MapRun steered = PlayMap("--map " + dir + "/map.json --speed 1000 --autoplay --headless");
    EXPECT_EQ(steered.exitCode, 0) << steered.output;
    ASSERT_FALSE(steered.trace.empty());
    EXPECT_EQ(steered.trace.back()["result"], "win");
    EXPECT_EQ(steered.trace.back()["score"], 2);
    EXPECT_TRUE(Events(steered, "music").empty());  // no song: nothing played, paused or stopped
}

TEST_F(PlayMapTest, BrokenMapsEndWithAMessageAndAnError) {
    std::ofstream(dir + "/broken.json") << R"({"ListNote": [{"type": 42, "pos": [0, 0, 0]}]})";
    MapRun broken = PlayMap("--map " + dir + "/broken.json --speed 900 --headless --autoplay");
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_NE(broken.output.find("type 42"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("could not be built"), std::string::npos) << broken.output;
    ASSERT_FALSE(broken.trace.empty());
    EXPECT_EQ(broken.trace.back()["result"], "error");

    std::ofstream(dir + "/notjson.json") << "{\"ListNote\": [";
    EXPECT_EQ(PlayMap("--map " + dir + "/notjson.json --speed 900 --headless").exitCode, 2);
    EXPECT_EQ(PlayMap("--map " + dir + "/notjson.json --headless").exitCode, 2);  // no speed
    MapRun noLevel = PlayMap("--level 99 --headless");
    EXPECT_EQ(noLevel.exitCode, 2);
    EXPECT_NE(noLevel.output.find("no level 99"), std::string::npos) << noLevel.output;
}

}  // namespace

namespace {

// Headless, play-map draws its last frame with the software rasteriser: the run under way, and
// the background reaching the top edge of the view in every background set.
TEST_F(PlayMapTest, HeadlessScreenshotOfARunInProgress) {
    for (int seed : {1, 2, 3, 4}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string shot = dir + "/shot_" + std::to_string(seed) + ".png";
        MapRun run = PlayMap("--level 2 --autoplay --headless --frames 200 --screenshot " + shot + " --seed " +
                             std::to_string(seed));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.trace.back()["result"], "unfinished");
        auto loaded = zuv::PixelBuffer::LoadPng(shot);
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
        const zuv::PixelBuffer& p = *loaded;
        EXPECT_EQ(p.width, 1080);
        // Where nothing is drawn the camera's clear colour (0x141826) shows.
        int bare = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < p.width; ++x) {
                uint32_t c = p.At(x, y);
                bare += zuv::PixelBuffer::Red(c) == 0x14 && zuv::PixelBuffer::Green(c) == 0x18 &&
                        zuv::PixelBuffer::Blue(c) == 0x26;
            }
        EXPECT_EQ(bare, 0) << "the background leaves a dark strip along the top";
    }
}

}  // namespace

namespace {

// A long map takes a while to build: the wait for a first tap counts from the hand-over, so the
// level is built and handed over before an unplayed run gives up.
TEST_F(PlayMapTest, ALongMapIsBuiltBeforeAnUnplayedRunGivesUp) {
    constexpr int kTiles = 2500;  // about 40 s of game time to build, longer than the old 30 s wait
    std::ofstream map(dir + "/long.json");
    map << R"({"ListNote":[)";
    for (int i = 0; i < kTiles; ++i)
        map << (i ? "," : "") << R"({"type":2,"pos":[0,)" << i * 300 << R"(,0],"numhide":0,"ismove":0})";
    map << "]}";
    map.close();
    MapRun run = PlayMap("--map " + dir + "/long.json --speed 1000 --headless --dt 0.0166667");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("did not end"), std::string::npos) << run.output;
    EXPECT_EQ(Events(run, "tile").size(), static_cast<size_t>(kTiles));
}

}  // namespace
