// The whole game headless under a script: how a run ends, and the exit code that says so.
#include <gtest/gtest.h>

#include "e2e/GameRun.h"
#include "platform/render/PixelBuffer.h"
#include "support/PixelCount.h"

using e2e::PlayGame;

namespace {

class GameScriptTest : public ::testing::Test {
protected:
    zuv::test::TempDir scratch;
    std::string data() const { return scratch.File("data"); }
};

TEST_F(GameScriptTest, TheSplashGivesWayToGameplayAndAQuitStepEndsWithASummary) {
    auto run = PlayGame(scratch, data(), R"({"after":{"ev":"scene","name":"Gameplay"}}
{"t":2.5,"quit":true}
)");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto scenes = run.Events("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "Splash");
    EXPECT_EQ(scenes[1]["name"], "Gameplay");
    EXPECT_NEAR(scenes[1]["t"].get<double>(), 0.2, 0.05);
    auto summary = run.Events("summary");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0]["reason"], "quit");
    EXPECT_NEAR(summary[0]["t"].get<double>(), 2.5, 0.02);
    // A fresh install: nothing earned, the first three levels open.
    EXPECT_EQ(summary[0]["diamonds"], 0);
    EXPECT_EQ(summary[0]["stars"], 0);
    EXPECT_EQ(summary[0]["unlocked"], (nlohmann::json{1, 2, 3}));
}

TEST_F(GameScriptTest, EndingsHaveTheirExitCodes) {
    struct Case {
        const char* script;
        const char* extra;
        int exitCode;
        const char* reason;  // of the summary; empty when the game never started
    } cases[] = {
        {R"({"t":1,"click":"NoSuchPanel/ButtonNowhere"})", "", 3, "script-error"},
        {R"({"t":1,"clik":"ButtonPlay"})", "", 3, ""},
        {R"({"t":100,"quit":true})", "--max-seconds 3", 4, "max-seconds"},
        {R"({"after":{"ev":"never"}})", "--max-seconds 2", 4, "max-seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto run = PlayGame(scratch, data(), c.script, c.extra);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        auto summary = run.Events("summary");
        if (*c.reason) {
            ASSERT_EQ(summary.size(), 1u);
            EXPECT_EQ(summary[0]["reason"], c.reason);
        } else {
            EXPECT_TRUE(summary.empty());
        }
        if (c.exitCode == 3) {
            auto errors = run.Events("script-error");
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0]["step"], 1);
            EXPECT_FALSE(errors[0]["why"].get<std::string>().empty());
        }
    }
}

// The picture of the last frame with a large popup card over a list scrolled a long way: the
// software rasteriser once read past the end of the card's texture here and crashed.
TEST_F(GameScriptTest, AScreenshotOfAPopupOverTheScrolledListIsTaken) {
    const std::string shot = scratch.File("popup.png");
    auto run = PlayGame(scratch, data(), R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_12/ButtonDiamond"}
{"delay":0.5,"quit":true}
)", "--max-seconds 30 --screenshot '" + shot + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto loaded = zuv::PixelBuffer::LoadPng(shot);
    ASSERT_TRUE(loaded.ok()) << run.output;
    auto gold = [](int r, int g, int b) { return r > 220 && g > 170 && b < 140; };
    int title = zuv::test::CountPixels(*loaded, 0.2f, 0.3f, 0.8f, 0.4f, gold);  // gold, mid-screen
    EXPECT_GT(title, 500) << "no popup title";
}

}  // namespace

namespace {

// A level far down the list is pressed as a player would: the list scrolls to it first.
TEST_F(GameScriptTest, AClickOnALevelBelowTheScreenScrollsTheListToIt) {
    auto run = PlayGame(scratch, data(), R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_12/ButtonDiamond"}
{"after":{"ev":"panel","name":"NotDiamondObj","open":true},"delay":0.5}
{"click":"NotDiamondObj/ButtonXNotDiamond"}
{"after":{"ev":"panel","name":"NotDiamondObj","open":false}}
{"click":"Level_1/ButtonPlay"}
{"after":{"ev":"ready","screen":"run"},"quit":true}
)", "--max-seconds 30");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Events("script-error").empty());
    EXPECT_FALSE(run.First({{"ev", "sound"}, {"name", "Sound_NotDiamond"}}).is_null());
}

}  // namespace
