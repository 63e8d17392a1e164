// Advertisements in the real binary, headless, on the in-process ad network set from the command
// line: what the player sees when none can be had, and the results' double payout.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/GameRun.h"

using e2e::GameRun;
using e2e::PlayGame;

namespace {

// Level 1 with no drag: the ball runs straight on and misses the first tile off its line.
constexpr const char* kToTheContinueOffer = R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_1/ButtonPlay"}
{"after":{"ev":"ready","screen":"run"},"pointer":"down","x":540,"y":600}
{"after":{"ev":"panel","name":"CONTINUES","open":true},"delay":1}
)";

double Time(const nlohmann::json& e) { return e["t"].get<double>(); }

TEST(AdJourney, WithNoAdvertisementTheContinueButtonShowsTheNoticeAndTheCountdownRunsOn) {
    zuv::test::TempDir scratch;
    GameRun run = PlayGame(scratch, scratch.File("data"), std::string(kToTheContinueOffer) +
                                                              R"({"click":"CONTINUES/Button_AdsContinues"}
{"after":{"ev":"countdown","value":0},"delay":2}
{"quit":true}
)",
                           "--ads-fill 0");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    nlohmann::json notice = run.First({{"ev", "panel"}, {"name", "CONNECTFAIL_PLAY"}, {"open", true}});
    ASSERT_FALSE(notice.is_null());
    // The countdown goes on under the notice to its end; the offer stays open, with nothing paid.
    std::vector<int> after;
    for (const auto& e : run.Events("countdown"))
        if (Time(e) > Time(notice)) after.push_back(e["value"].get<int>());
    ASSERT_FALSE(after.empty());
    ASSERT_GE(after.size(), 5u);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], after.back() + static_cast<int>(after.size() - 1 - i));
    EXPECT_EQ(after.back(), 0);
    EXPECT_TRUE(run.First({{"ev", "panel"}, {"name", "CONTINUES"}, {"open", false}}).is_null());
    EXPECT_TRUE(run.Events("reward").empty());
    EXPECT_TRUE(run.First({{"ev", "ad"}, {"event", "show"}}).is_null());
}

TEST(AdJourney, TheDoublePayoutDoublesTheBalanceExactlyOnce) {
    zuv::test::TempDir scratch;
    // Autoplay's finger lifts well into the run, so the results have diamonds to double.
    GameRun run = PlayGame(scratch, scratch.File("data"), R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_1/ButtonPlay"}
{"after":{"ev":"landing","i":60}}
{"pointer":"up","x":540,"y":600}
{"after":{"ev":"panel","name":"CONTINUES","open":true},"delay":1}
{"click":"CONTINUES/Button_Nothank"}
{"after":{"ev":"panel","name":"ENDGAME","open":true},"delay":3}
{"click":"ENDGAME/Buttonx2Diamond"}
{"after":{"ev":"reward","id":6},"delay":3}
{"quit":true}
)",
                           "--autoplay --ads-fill 1 --ads-viewer watch");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto payouts = run.Events("payout");
    ASSERT_EQ(payouts.size(), 1u);
    const int booked = payouts[0]["diamonds"].get<int>();
    ASSERT_GT(booked, 0);
    auto rewards = run.Events("reward");
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0]["id"], 6);
    EXPECT_EQ(rewards[0]["paid"], true);
    EXPECT_EQ(run.Events("summary")[0]["diamonds"], 2 * booked);
    // Every write of the balance is the booking or, once and last, the doubling.
    std::vector<int> balances;
    for (const auto& e : run.Events("store"))
        if (e["key"] == "KEY_DIAMOND") balances.push_back(e["value"].get<int>());
    ASSERT_FALSE(balances.empty());
    EXPECT_EQ(balances.back(), 2 * booked);
    EXPECT_EQ(std::count(balances.begin(), balances.end(), 2 * booked), 1);
    EXPECT_EQ(std::count(balances.begin(), balances.end(), booked), static_cast<long>(balances.size()) - 1);
}

}  // namespace
