#include <nlohmann/json.hpp>

#include "PanelFixture.h"

using namespace zuv;

using ContinueOfferTest = PanelFixture;

namespace {

std::vector<int> Values(const std::vector<Trace::Event>& countdown) {
    std::vector<int> out;
    for (const auto& e : countdown) out.push_back(e["value"]);
    return out;
}

}  // namespace

TEST_F(ContinueOfferTest, CountsTenToZeroOneASecondWithATickAndStaysOnZero) {
    PlayToMiss(3);
    ASSERT_EQ(results, std::vector<std::string>{"miss"});
    ASSERT_TRUE(Showing(screen().CONTINUES));
    EXPECT_EQ(screen().txtContinues->text(), "10");  // the first number shows at once
    Headless::RunSeconds(13);

    auto countdown = Events("countdown");
    EXPECT_EQ(Values(countdown), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    std::vector<double> ticks = SoundTimes("Sound_CountCont");
    ASSERT_EQ(ticks.size(), 11u);
    for (size_t i = 0; i < countdown.size(); ++i) {
        EXPECT_DOUBLE_EQ(ticks[i], countdown[i]["t"].get<double>()) << "number " << i << " without its tick";
        if (i > 0) {
            EXPECT_NEAR(countdown[i]["t"].get<double>() - countdown[i - 1]["t"].get<double>(), 1.0,
                        Headless::frameSeconds() + 1e-9);
        }
    }
    EXPECT_EQ(screen().txtContinues->text(), "0");
    EXPECT_TRUE(Showing(screen().CONTINUES));  // no time-out
    EXPECT_FALSE(Showing(screen().ENDGAME));
}

// Declining closes the offer and, with no advertisement to show, opens the results at once: while
// the count runs and after it has reached 0.
class DeclineTest : public PanelFixture, public ::testing::WithParamInterface<double> {};

TEST_P(DeclineTest, OpensTheResults) {
    PlayToMiss(3);
    ASSERT_TRUE(Showing(screen().CONTINUES));
    Headless::RunSeconds(GetParam());
    mark = trace.size();
    Click("CONTINUES/Button_Nothank");
    EXPECT_FALSE(Showing(screen().CONTINUES));
    EXPECT_TRUE(Showing(screen().ENDGAME));
    EXPECT_EQ(screen().iCountContinues, 10);  // the results reset the counter
    std::vector<std::string> sounds = Sounds(mark);
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], "Sound_Click");
    EXPECT_EQ(sounds[1], "Sound_EndGame");
    Headless::RunSeconds(3);
    EXPECT_TRUE(Events("countdown", mark).empty()) << "the count went on after declining";
}

INSTANTIATE_TEST_SUITE_P(WhileCountingAndAfterZero, DeclineTest, ::testing::Values(2.5, 12.0),
                         [](const auto& info) { return info.param < 11 ? "Counting" : "AfterZero"; });

TEST_F(ContinueOfferTest, AContinueResetsTheCountAndASecondMissCountsFromTen) {
    PlayToMiss(3);  // tile 4 lies back at x 0, the ball stays at 400 after the continue
    Headless::RunSeconds(3.5);
    EXPECT_EQ(screen().txtContinues->text(), "7");
    mark = trace.size();
    screen().Ads_ContinuesDone();
    EXPECT_EQ(Sounds(mark), std::vector<std::string>{"Sound_Play"});
    EXPECT_FALSE(Showing(screen().CONTINUES));
    EXPECT_EQ(screen().iCountContinues, 10);
    EXPECT_EQ(screen().txtContinues->text(), "10");
    EXPECT_TRUE(ball().isContinues);
    EXPECT_TRUE(screen().Tutorial->activeSelf());
    Headless::RunSeconds(2);
    EXPECT_TRUE(Events("countdown", mark).empty());

    results.clear();
    Tap();
    RunToEnd(10);
    ASSERT_EQ(results, std::vector<std::string>{"miss"});
    EXPECT_EQ(screen().iScore, 3);  // kept through the continue
    Headless::RunSeconds(1.5);
    EXPECT_EQ(Values(Events("countdown", mark)), (std::vector<int>{10, 9}));
}

// Without an ad manager the continue button shows nothing and pays nothing; the count goes on.
TEST_F(ContinueOfferTest, TheContinueButtonWithoutAdvertisementsChangesNothing) {
    PlayToMiss(3);
    Headless::RunSeconds(1.5);
    mark = trace.size();
    Click("CONTINUES/Button_AdsContinues");
    EXPECT_EQ(Sounds(mark), std::vector<std::string>{"Sound_Click"});
    EXPECT_TRUE(Showing(screen().CONTINUES));
    EXPECT_FALSE(ball().isContinues);
    Headless::RunSeconds(1);
    EXPECT_EQ(Values(Events("countdown", mark)), std::vector<int>{8});
}

// A continue reward that comes in when the offer has already gone (the run ended since) is dropped.
TEST_F(ContinueOfferTest, AContinueAfterTheOfferClosedSeatsNoBall) {
    PlayToWin();
    ASSERT_EQ(results, std::vector<std::string>{"win"});
    mark = trace.size();
    screen().Ads_ContinuesDone();
    EXPECT_FALSE(ball().isContinues);
    EXPECT_TRUE(Sounds(mark).empty());
}
