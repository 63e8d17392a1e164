// Journeys through the whole game: the real binary, headless, driven by input scripts like a
// player, on a temporary data folder that lives across its starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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
