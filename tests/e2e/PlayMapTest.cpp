// The real binary plays level maps headless, and its trace shows the run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/io/KeyValueStore.h"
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
    // The win is the trace's; the console has the run's result line and no bare WIN.
    std::istringstream console(run.output);
    for (std::string line; std::getline(console, line);) EXPECT_NE(line, "WIN") << run.output;
    EXPECT_NE(run.output.find("play-map: level 6, win"), std::string::npos) << run.output;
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

// A designer's map stands in for the level it is played as, inside the catalogue or past its end,
// at the designer's speed; it is read where it lies, and nothing is copied into the data folder.
TEST_F(PlayMapTest, DesignerMapPlaysAsTheLevelAskedFor) {
    std::ofstream(dir + "/map.json") << R"({"ListNote":[{"type":1,"pos":[0,0,0],"numhide":0,"ismove":0},)"
                                     << R"({"type":2,"pos":[0,400,0],"numhide":0,"ismove":0}]})";
    struct Case {
        std::string level;  // empty: level 1
        double speed;
    };
    for (const Case& c : {Case{"", 900}, Case{"--level 3 ", 1300}, Case{"--level 40 ", 700}}) {
        MapRun run = PlayMap(c.level + "--map " + dir + "/map.json --speed " +
                             std::to_string(static_cast<int>(c.speed)) + " --autoplay --headless");
        EXPECT_EQ(run.exitCode, 0) << c.level << run.output;
        auto start = Events(run, "start");
        ASSERT_EQ(start.size(), 1u) << c.level << run.output;
        EXPECT_EQ(start[0]["speed"], c.speed) << c.level;
        EXPECT_EQ(Events(run, "tile").size(), 2u) << c.level;
        ASSERT_FALSE(run.trace.empty());
        EXPECT_EQ(run.trace.back()["result"], "win") << c.level;
        EXPECT_FALSE(std::filesystem::exists(dir + "/data/play-map")) << c.level;
    }
}

// The names of the panel events, in order: "+CONTINUES" opened, "-CONTINUES" closed.
std::vector<std::string> PanelSteps(const std::vector<nlohmann::json>& panels) {
    std::vector<std::string> out;
    for (const auto& p : panels)
        out.push_back((p["open"].get<bool>() ? "+" : "-") + p["name"].get<std::string>());
    return out;
}

// A tile far beyond a finger's reach: autoplay misses it, the offer counts down with no input until
// autoplay declines it after 2 s, the results pay the run and the balance stays in the store.
TEST_F(PlayMapTest, AMissOffersAContinueThenTheResultsPayTheRun) {
    std::ofstream map(dir + "/map.json");
    map << R"({"ListNote":[)";
    for (int i = 0; i < 6; ++i)
        map << (i ? "," : "") << R"({"type":1,"pos":[)" << (i == 3 ? 2500 : 0) << "," << 400 * i
            << R"(,0],"numhide":0,"ismove":0})";
    map << "]}";
    map.close();
    MapRun run = PlayMap("--map " + dir + "/map.json --speed 1000 --autoplay --headless");
    EXPECT_EQ(run.exitCode, 1) << run.output;  // a miss

    auto landings = Events(run, "landing");
    ASSERT_EQ(landings.size(), 4u);
    EXPECT_FALSE(landings[3]["hit"].get<bool>());
    EXPECT_EQ(landings[3]["i"], 3);
    EXPECT_EQ(PanelSteps(Events(run, "panel")),
              (std::vector<std::string>{"+CONTINUES", "-CONTINUES", "+ENDGAME", "-ENDGAME"}));

    auto countdown = Events(run, "countdown");
    ASSERT_EQ(countdown.size(), 3u);  // 10, 9 and 8, then autoplay declines
    for (size_t i = 0; i < countdown.size(); ++i) {
        EXPECT_EQ(countdown[i]["value"], 10 - static_cast<int>(i));
        if (i > 0) {
            EXPECT_NEAR(countdown[i]["t"].get<double>() - countdown[i - 1]["t"].get<double>(), 1.0, 0.02);
        }
    }
    double offered = Events(run, "panel")[0]["t"], declined = Events(run, "panel")[1]["t"];
    EXPECT_NEAR(declined - offered, 2.0, 0.05);

    // Two points and the star on tile 2: 2 / 10 + 1 * 10 = 10 diamonds.
    auto payout = Events(run, "payout");
    ASSERT_EQ(payout.size(), 1u);
    EXPECT_EQ(payout[0]["score"], 2);
    EXPECT_EQ(payout[0]["stars"], 1);
    EXPECT_EQ(payout[0]["diamonds"], 10);
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back()["ev"], "summary");
    EXPECT_EQ(run.trace.back()["result"], "miss");
    EXPECT_EQ(run.trace.back()["diamonds"], 10);
    zuv::KeyValueStore store(dir + "/data/progress.db");
    EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 10);
    EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR1"), 1);
}

// A won level shows the win panel, autoplay closes it after 2 s, the results pay the won run.
TEST_F(PlayMapTest, AWinShowsTheWinPanelThenTheResults) {
    MapRun run = PlayMap("--level 1 --autoplay --headless");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto panels = Events(run, "panel");
    EXPECT_EQ(PanelSteps(panels), (std::vector<std::string>{"+WINNER", "-WINNER", "+ENDGAME", "-ENDGAME"}));
    ASSERT_EQ(panels.size(), 4u);
    EXPECT_NEAR(panels[1]["t"].get<double>() - panels[0]["t"].get<double>(), 2.0, 0.05);
    auto payout = Events(run, "payout");
    ASSERT_EQ(payout.size(), 1u);
    const int score = run.trace.back()["score"];
    EXPECT_EQ(payout[0]["diamonds"], score / 10 + 30);
    EXPECT_EQ(run.trace.back()["diamonds"], payout[0]["diamonds"]);
    std::vector<std::string> sounds;
    for (const auto& e : Events(run, "sound")) sounds.push_back(e["name"]);
    for (const char* expected : {"Sound_RewardWin", "Sound_Click", "Sound_EndGame", "Sound_StarEnd", "Sound_UpScore",
                                 "Sound_DiamondBuy"})
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), expected), sounds.end()) << expected;
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Sound_StarEnd"), 3);
    // The ball waits for its tap before the run starts, and the song is heard by its name.
    auto ready = Events(run, "ready"), start = Events(run, "start"), music = Events(run, "music");
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0]["screen"], "run");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_LE(ready[0]["t"].get<double>(), start[0]["t"].get<double>());
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music[0]["action"], "play");
    EXPECT_EQ(music[0]["clip"], "song_1.ogg");
}

// A map of one record: tile 0 is the first tile, the last and all three star tiles. The run is
// won at its first landing and goes on to the results, at 60 and at 30 frames a second; tile 0 is
// struck twice (tap and landing), one star a strike.
TEST_F(PlayMapTest, AOneTileMapPlaysToItsResults) {
    std::ofstream(dir + "/one.json") << R"({"ListNote":[{"type":2,"pos":[0,0,0],"numhide":0,"ismove":0}]})";
    for (const char* dt : {"0.0166667", "0.0333333"}) {
        SCOPED_TRACE(dt);
        MapRun run = PlayMap(std::string("--map ") + dir + "/one.json --speed 1000 --autoplay --headless --dt " + dt);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("win, score 0, stars 2"), std::string::npos) << run.output;
        EXPECT_EQ(PanelSteps(Events(run, "panel")),
                  (std::vector<std::string>{"+WINNER", "-WINNER", "+ENDGAME", "-ENDGAME"}));
        auto payout = Events(run, "payout");
        ASSERT_EQ(payout.size(), 1u);
        EXPECT_EQ(payout[0]["diamonds"], 20);
        ASSERT_FALSE(run.trace.empty());
        EXPECT_EQ(run.trace.back()["ev"], "summary");
        EXPECT_EQ(run.trace.back()["result"], "win");
    }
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
    EXPECT_EQ(run.exitCode, 4) << run.output;  // the time limit
    EXPECT_NE(run.output.find("did not end"), std::string::npos) << run.output;
    EXPECT_EQ(Events(run, "tile").size(), static_cast<size_t>(kTiles));
}

}  // namespace

// --trace - puts the run's events on standard output, one JSON object a line among the command's own
// lines, as the browser's console shows them; no file named "-" appears.
TEST_F(PlayMapTest, TraceDashWritesTheRunToStandardOutput) {
    std::string cmd = "cd " + dir + " && " + std::string(ZUV_BINARY_DIR) + "/zuvstepper play-map --level 1 " +
                      "--autoplay --headless --data-dir dash --trace - >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    std::ifstream err(dir + "/err.txt");
    std::string errors(std::istreambuf_iterator<char>(err), {});
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << errors;

    std::vector<nlohmann::json> events;
    std::vector<std::string> console;
    std::ifstream out(dir + "/out.txt");
    for (std::string line; std::getline(out, line);) {
        if (line.empty() || line[0] != '{') {
            console.push_back(line);
            continue;
        }
        nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(event.is_discarded()) << line;
        events.push_back(event);
    }
    // The same events as the same run, on a data folder of its own, traced to a file.
    MapRun filed = PlayMap("--level 1 --autoplay --headless");
    ASSERT_EQ(filed.exitCode, 0) << filed.output;
    ASSERT_EQ(events.size(), filed.trace.size());
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i]["ev"], filed.trace[i]["ev"]) << "event " << i;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["ev"], "summary");
    EXPECT_EQ(events.back()["result"], "win");
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back().rfind("play-map: level 1, win", 0), 0u) << console.back();
    EXPECT_FALSE(std::filesystem::exists(dir + "/-"));
}
