#include "PanelFixture.h"

using namespace zuv;

using WinPanelTest = PanelFixture;

TEST_F(WinPanelTest, PopsInWithTheBalanceThenShowsItsCloseButton) {
    DATA::instance->UpDiamondMenu(7);  // some diamonds from before
    PlayToWin();
    ASSERT_EQ(results, std::vector<std::string>{"win"});
    ASSERT_TRUE(Showing(screen().WINNER));
    EXPECT_EQ(Sounds().back(), "Sound_RewardWin");
    EXPECT_EQ(DATA::instance->txtDiamondWin->text(), "7");
    Transform& body = screen().WinScale->transform();
    EXPECT_LT(body.localScale().x, 0.2f);
    EXPECT_FALSE(Showing(screen().ButtonXWin));
    Headless::RunSeconds(0.3);
    EXPECT_FLOAT_EQ(body.localScale().x, 1.0f);
    EXPECT_TRUE(Showing(screen().ButtonXWin));
    EXPECT_TRUE(Showing(screen().ButtonGetDiamondWin));
}

// The bonus of 50 is paid once per win panel; the won run then pays its own payout on the results.
TEST_F(WinPanelTest, TheBonusPaysFiftyOnceAndTheRunPaysAfterwards) {
    PlayToWin();  // 8 points and 3 stars: the run pays 30
    Headless::RunSeconds(0.3);
    mark = trace.size();
    Click("WINNER/ButonAdsRewardWin");  // no ad manager: nothing shown, nothing paid
    EXPECT_EQ(Sounds(mark), std::vector<std::string>{"Sound_Click"});
    EXPECT_EQ(Balance(), 0);

    screen().RewardWin_Done();
    EXPECT_EQ(Balance(), 50);
    EXPECT_EQ(Sounds(mark).back(), "Sound_RewardDiamond");
    EXPECT_FALSE(Showing(screen().ButtonGetDiamondWin));
    screen().RewardWin_Done();
    EXPECT_EQ(Balance(), 50);
    Headless::RunSeconds(0.3);
    EXPECT_EQ(DATA::instance->txtDiamondWin->text(), "50");

    Click("WINNER/ButtonXWin");
    EXPECT_FALSE(Showing(screen().WINNER));
    EXPECT_FLOAT_EQ(screen().WinScale->transform().localScale().x, 0.0f);
    EXPECT_TRUE(Showing(screen().ButtonGetDiamondWin));  // back for the next win
    ASSERT_TRUE(Showing(screen().ENDGAME));
    EXPECT_EQ(Balance(), 80);
    EXPECT_EQ(DATA::instance->Get_Level_Star(1), 3);
}

// The close button is only ever shown, so a later win shows it during the pop-in too.
TEST_F(WinPanelTest, TheCloseButtonStaysAfterTheFirstWin) {
    PlayToWin();
    Headless::RunSeconds(0.3);
    Click("WINNER/ButtonXWin");
    Click("ENDGAME/ButtonRestart");
    results.clear();
    Tap();
    RunToEnd(30);
    ASSERT_EQ(results, std::vector<std::string>{"win"});
    EXPECT_LT(screen().WinScale->transform().localScale().x, 0.2f);  // popping in again from 0
    EXPECT_TRUE(Showing(screen().ButtonXWin));
}
