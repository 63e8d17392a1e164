// Journeys through the whole game: the real binary, headless, driven by input scripts like a
// player, on a temporary data folder that lives across its starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/ContentServer.h"
#include "e2e/GameRun.h"
#include "platform/io/KeyValueStore.h"

using e2e::GameRun;
using e2e::PlayGame;

namespace {

constexpr const char* kQuitOnMenu = R"({"after":{"ev":"ready","screen":"menu"}}
{"quit":true}
)";

int CataloguePrice(int id) {
    std::ifstream in(std::string(ZUV_SOURCE_DIR_FOR_TESTS) + "/content/Level.json");
    nlohmann::json doc = nlohmann::json::parse(in);
    return doc["Level"][id - 1]["price"].get<int>();
}

// From the results panel back to the menu, and out once it takes input again.
constexpr const char* kResultsThenHome = R"({"after":{"ev":"panel","name":"ENDGAME","open":true},"delay":0.5}
{"click":"ENDGAME/ButtonHome"}
{"after":{"ev":"ready","screen":"menu"}}
{"quit":true}
)";

// What the run paid, checked against its own score and stars: score / 10 + stars x 10.
void ExpectPaidForItsRun(const GameRun& run, int stars) {
    auto payouts = run.Events("payout");
    ASSERT_EQ(payouts.size(), 1u);
    const nlohmann::json& p = payouts[0];
    EXPECT_EQ(p["stars"], stars);
    EXPECT_EQ(p["diamonds"].get<int>(), p["score"].get<int>() / 10 + stars * 10);
    auto summary = run.Events("summary");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0]["diamonds"], p["diamonds"]);
    EXPECT_EQ(summary[0]["stars"], stars);
}

// The value a totals label last showed before the end of the run.
int LastLabel(const GameRun& run, const std::string& name) {
    int value = -1;
    for (const auto& e : run.Events("label"))
        if (e["name"] == name) value = e["value"].get<int>();
    return value;
}

class JourneyTest : public ::testing::Test {
protected:
    std::string data() const { return scratch.File("data"); }

    // A player who has been here before, holds `diamonds` and has every song downloaded already
    // (the delivery finds them in the cache; no server needed).
    void Returning(int diamonds) {
        GameRun first = PlayGame(scratch, data(), kQuitOnMenu);
        ASSERT_EQ(first.exitCode, 0) << first.output;
        for (const auto& archive : std::filesystem::directory_iterator(std::string(ZUV_BINARY_DIR) + "/content/server"))
            std::filesystem::copy_file(archive.path(), data() + "/" + archive.path().filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
        zuv::KeyValueStore store(data() + "/progress.db");
        ASSERT_TRUE(store.SetInt("KEY_DIAMOND", diamonds));
    }

    zuv::test::TempDir scratch;
};

TEST_F(JourneyTest, AFreshInstallOpensOnTheMenuWithNoStarsAndNoDiamonds) {
    GameRun run = PlayGame(scratch, data(), kQuitOnMenu);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    nlohmann::json ready = run.First({{"ev", "ready"}, {"screen", "menu"}});
    ASSERT_FALSE(ready.is_null());
    // The splash (0.2 s), the staged start (1.7 s) and the overlay's fade (0.5 s).
    EXPECT_NEAR(ready["t"].get<double>(), 2.4, 0.1);
    // The preview is level 1's song, the level selected on a fresh install.
    nlohmann::json music = run.First({{"ev", "music"}, {"action", "play"}});
    ASSERT_FALSE(music.is_null());
    EXPECT_EQ(music["clip"], "song_1.ogg");
    EXPECT_LT(music["t"].get<double>(), ready["t"].get<double>());
    auto summary = run.Events("summary");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0]["diamonds"], 0);
    EXPECT_EQ(summary[0]["stars"], 0);
    EXPECT_EQ(summary[0]["unlocked"], (nlohmann::json{1, 2, 3}));
}

TEST_F(JourneyTest, ALockedLevelBoughtWithDiamondsStartsAtOnce) {
    const int price = CataloguePrice(4);
    ASSERT_GT(price, 0);
    Returning(price + 50);
    GameRun run = PlayGame(scratch, data(), R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_4/ButtonDiamond"}
{"after":{"ev":"ready","screen":"run"}}
{"quit":true}
)");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    nlohmann::json paid = run.First({{"ev", "store"}, {"key", "KEY_DIAMOND"}});
    ASSERT_FALSE(paid.is_null());
    EXPECT_EQ(paid["value"], 50);
    EXPECT_FALSE(run.First({{"ev", "store"}, {"key", "KEY_LEVEL4"}, {"value", 1}}).is_null());
    EXPECT_FALSE(run.First({{"ev", "ready"}, {"screen", "run"}}).is_null());
    auto summary = run.Events("summary");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0]["diamonds"], 50);
    EXPECT_EQ(summary[0]["unlocked"], (nlohmann::json{1, 2, 3, 4}));
}

TEST_F(JourneyTest, TooFewDiamondsOpenThePopupAndBuyNothing) {
    Returning(CataloguePrice(4) - 1);
    GameRun run = PlayGame(scratch, data(), R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_4/ButtonDiamond"}
{"after":{"ev":"panel","name":"NotDiamondObj","open":true},"delay":0.5}
{"click":"ButtonXNotDiamond"}
{"after":{"ev":"panel","name":"NotDiamondObj","open":false},"quit":true}
)");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.First({{"ev", "store"}, {"key", "KEY_DIAMOND"}}).is_null());
    EXPECT_TRUE(run.First({{"ev", "ready"}, {"screen", "run"}}).is_null());
    EXPECT_EQ(run.Events("summary")[0]["unlocked"], (nlohmann::json{1, 2, 3}));
}

TEST_F(JourneyTest, LevelOneWonByAutoplayPaysOnTheResultsAndTheMenuShowsTheBestStars) {
    GameRun run = PlayGame(scratch, data(), std::string(R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_1/ButtonPlay"}
{"after":{"ev":"panel","name":"WINNER","open":true},"delay":0.5}
{"click":"WINNER/ButtonXWin"}
)") + kResultsThenHome, "--autoplay --ads-fill 0");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.First({{"ev", "log"}, {"text", "WIN"}}).is_null());
    // Once the song is at hand the menu's preview fades out over 1 s, then stops.
    nlohmann::json fade = run.First({{"ev", "music"}, {"action", "fade"}});
    ASSERT_FALSE(fade.is_null());
    EXPECT_EQ(fade["clip"], "song_1.ogg");
    nlohmann::json stop = run.First({{"ev", "music"}, {"action", "stop"}});
    ASSERT_FALSE(stop.is_null());
    EXPECT_NEAR(stop["t"].get<double>() - fade["t"].get<double>(), 1.0, 0.05);
    ASSERT_NO_FATAL_FAILURE(ExpectPaidForItsRun(run, 3));
    EXPECT_FALSE(run.First({{"ev", "store"}, {"key", "KEY_LEVEL_STAR1"}, {"value", 3}}).is_null());
    // The way home covers the screen with the overlay reading "Loading".
    nlohmann::json home = run.First({{"ev", "panel"}, {"name", "ENDGAME"}, {"open", false}});
    nlohmann::json loading = run.First({{"ev", "status"}, {"text", "Loading"}});
    ASSERT_FALSE(loading.is_null());
    ASSERT_FALSE(home.is_null());
    EXPECT_LE(loading["t"].get<double>(), home["t"].get<double>());
    // Back on the menu: level 1's entry shows three stars and the header the raised totals.
    nlohmann::json entry = run.First({{"ev", "entry"}, {"level", 1}});
    ASSERT_FALSE(entry.is_null());
    EXPECT_EQ(entry["stars"], "menu_stars_3");
    EXPECT_EQ(LastLabel(run, "txtStarMenu"), 3);
    EXPECT_EQ(LastLabel(run, "txtDiamondMenu"), run.Events("payout")[0]["diamonds"].get<int>());
}

// Without a drag the ball runs straight on and lands beside the first tile off its line.
TEST_F(JourneyTest, AMissDeclinedGoesToTheResults) {
    GameRun run = PlayGame(scratch, data(), std::string(R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_1/ButtonPlay"}
{"after":{"ev":"ready","screen":"run"},"pointer":"down","x":540,"y":600}
{"after":{"ev":"panel","name":"CONTINUES","open":true},"delay":1}
{"click":"CONTINUES/Button_Nothank"}
)") + kResultsThenHome, "--ads-fill 0");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.First({{"ev", "landing"}, {"hit", false}}).is_null());
    EXPECT_TRUE(run.First({{"ev", "log"}, {"text", "WIN"}}).is_null());
    auto stars = run.Events("star");
    ASSERT_NO_FATAL_FAILURE(ExpectPaidForItsRun(run, stars.empty() ? 0 : stars.back()["value"].get<int>()));
    EXPECT_TRUE(run.Events("reward").empty());
}

// Autoplay's finger lifts after the first landing, so the ball misses; the advertisement's
// reward seats it on the missed tile and the run goes on to the win.
TEST_F(JourneyTest, AMissContinuedByAnAdvertisementResumesOnTheMissedTileAndIsWon) {
    GameRun run = PlayGame(scratch, data(), std::string(R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_1/ButtonPlay"}
{"after":{"ev":"landing"}}
{"pointer":"up","x":540,"y":600}
{"after":{"ev":"panel","name":"CONTINUES","open":true},"delay":0.5}
{"click":"CONTINUES/Button_AdsContinues"}
{"after":{"ev":"panel","name":"WINNER","open":true},"delay":0.5}
{"click":"WINNER/ButtonXWin"}
)") + kResultsThenHome, "--autoplay --ads-fill 1 --ads-viewer watch");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    nlohmann::json missed = run.First({{"ev", "landing"}, {"hit", false}});
    ASSERT_FALSE(missed.is_null());
    nlohmann::json paid = run.First({{"ev", "reward"}, {"id", 5}, {"paid", true}});
    ASSERT_FALSE(paid.is_null());
    EXPECT_EQ(run.Events("reward").size(), 1u);
    // The first landing after the reward is a hit on the very tile that was missed.
    nlohmann::json next;
    for (const auto& e : run.Events("landing"))
        if (e["t"].get<double>() >= paid["t"].get<double>()) {
            next = e;
            break;
        }
    ASSERT_FALSE(next.is_null());
    EXPECT_EQ(next["i"], missed["i"]);
    EXPECT_EQ(next["hit"], true);
    EXPECT_EQ(next["tile_y"], missed["tile_y"]);
    EXPECT_FALSE(run.First({{"ev", "log"}, {"text", "WIN"}}).is_null());
    ASSERT_NO_FATAL_FAILURE(ExpectPaidForItsRun(run, 3));
}

TEST_F(JourneyTest, LevelTwosFirstPlayDownloadsWithRisingPercentagesTheSecondDoesNot) {
    e2e::ContentServer server(scratch.File("port"), "--rate 1500000");
    ASSERT_TRUE(server.up()) << "the content server did not start";
    const std::string script = R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_2/ButtonPlay"}
{"after":{"ev":"ready","screen":"run"}}
{"quit":true}
)";
    // Headless frames outrun a download; the game waits for it on its own clock.
    const std::string options = "--content-url " + server.url() + " --max-seconds 100000";
    GameRun first = PlayGame(scratch, data(), script, options);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    std::vector<int> percents;
    std::string last;
    for (const auto& e : first.Events("status")) {
        last = e["text"].get<std::string>();
        if (last.rfind("Downloading: ", 0) == 0) percents.push_back(std::stoi(last.substr(13)));
    }
    ASSERT_GE(percents.size(), 2u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_LT(percents.front(), percents.back());
    EXPECT_LE(percents.back(), 100);
    EXPECT_EQ(last, "100% Complete!");
    EXPECT_FALSE(first.First({{"ev", "download"}, {"id", 2}, {"state", "done"}}).is_null());

    GameRun second = PlayGame(scratch, data(), script, options);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_FALSE(second.First({{"ev", "download"}, {"id", 2}, {"state", "hit"}}).is_null());
    EXPECT_TRUE(second.First({{"ev", "download"}, {"id", 2}, {"state", "start"}}).is_null());
    for (const auto& e : second.Events("status"))
        EXPECT_EQ(e["text"].get<std::string>().rfind("Downloading", 0), std::string::npos) << e;
    // The menu's preview at the second start is the song of the level played last, from the cache.
    nlohmann::json preview = second.First({{"ev", "music"}, {"action", "play"}});
    ASSERT_FALSE(preview.is_null());
    EXPECT_EQ(preview["clip"], "song_2.ogg");
}

TEST_F(JourneyTest, TheMenuPlaysNoPreviewWhenTheLastSelectedSongWasNeverDownloaded) {
    Returning(0);
    std::filesystem::remove(data() + "/song_5");
    {
        zuv::KeyValueStore store(data() + "/progress.db");
        ASSERT_TRUE(store.SetInt("KEY_LEVEL5", 1));  // unlocked, as after a purchase whose download failed
        ASSERT_TRUE(store.SetInt("KEY_LEVEL_SELECTED", 5));
    }
    GameRun run = PlayGame(scratch, data(), kQuitOnMenu);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.First({{"ev", "ready"}, {"screen", "menu"}}).is_null());
    EXPECT_TRUE(run.First({{"ev", "music"}, {"action", "play"}}).is_null());
}

// The game is killed in the middle of a run; what it had booked is there at the next start.
TEST_F(JourneyTest, KilledMidRunItKeepsWhatWasBooked) {
    const int price = CataloguePrice(4);
    Returning(price + 7);
    std::string scriptFile = scratch.File("kill.jsonl"), traceFile = scratch.File("kill.trace");
    std::ofstream(scriptFile) << R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_4/ButtonDiamond"}
)";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execl(e2e::Binary().c_str(), "zuvstepper", "--headless", "--autoplay", "--input",
              scriptFile.c_str(), "--trace", traceFile.c_str(), "--data-dir", data().c_str(), "--max-seconds", "600",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Kill it once the run is under way: a few landings after the start.
    bool running = false;
    for (int i = 0; i < 2000 && !running; ++i) {
        std::ifstream t(traceFile);
        int landings = 0;
        for (std::string line; std::getline(t, line);) landings += line.find("\"ev\":\"landing\"") != std::string::npos;
        running = landings >= 5;
        if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(running) << "the run never got under way";
    ASSERT_TRUE(WIFSIGNALED(status));

    GameRun again = PlayGame(scratch, data(), kQuitOnMenu);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    auto summary = again.Events("summary");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0]["diamonds"], 7);
    EXPECT_EQ(summary[0]["unlocked"], (nlohmann::json{1, 2, 3, 4}));
}

}  // namespace
