// The ad manager on the real network: load cycles, event orders, payouts, bypass mode.
#include "AdsFixture.h"

namespace zuv::test {
namespace {

// Names the suite; the fixture's default of lockstep stays in force for these tests.
struct Ads : AdsFixture {};

TEST_F(Ads, StartUpLoadsBothFormatsOnce) {
    Start(QuickAds());
    // The ad objects are tested for null first, because the condition is already evaluated before
    // the first frame.
    ASSERT_TRUE(RunUntil([&] { return ads->rewardedAd && ads->rewardedAd->IsLoaded() && ads->interstitialAd &&
                                      ads->interstitialAd->IsLoaded(); }));
    // A further second in which a surplus load would show up in the counts.
    RunSeconds(1);
    EXPECT_EQ(Count("ad", "interstitial", "load"), 1);
    EXPECT_EQ(Count("ad", "rewarded", "load"), 1);
    EXPECT_EQ(Count("ad", "interstitial", "loaded"), 1);
    EXPECT_EQ(Count("ad", "rewarded", "loaded"), 1);
    EXPECT_EQ(ads->iTypeAd, 2);  // the rewarded load was asked for last
}

// With fill 0 both formats fail side by side. Were the retry count shared, one format would stop
// before its sixth load.
TEST_F(Ads, SixFailedLoadsEndACycleAndEachFormatSpendsOnlyItsOwnRetries) {
    AdSettings s = QuickAds();
    s.fill = 0;
    Start(s);
    ASSERT_TRUE(RunUntil([&] { return Count("ad", "interstitial", "failed") == 6 && Count("ad", "rewarded", "failed") == 6; }));
    RunSeconds(2);
    for (const char* format : {"interstitial", "rewarded"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(Count("ad", format, "load"), 6);  // the first and five retries, then nothing more
        EXPECT_EQ(Count("ad", format, "failed"), 6);
    }
    // The counters hold retries, not loads: one first load plus five retries makes the six counted
    // above.
    EXPECT_EQ(ads->countRequest_Inter, 5);
    EXPECT_EQ(ads->countRequest_Reward, 5);
    EXPECT_FALSE(ads->isRequesting_Inter);
    EXPECT_FALSE(ads->isRequesting_Reward);
}

TEST_F(Ads, AnInterstitialThatNeverLoadsLeavesTheRewardedCycleAlone) {
    AdSettings s = QuickAds();
    // Only the interstitial gets a unit the network does not know, so it fails six times while the
    // rewarded load succeeds at the first attempt.
    s.interstitialUnit = "no-such-unit";
    Start(s);
    ASSERT_TRUE(RunUntil([&] { return Count("ad", "interstitial", "failed") == 6; }));
    RunSeconds(1);
    EXPECT_EQ(Count("ad", "rewarded", "load"), 1);
    EXPECT_EQ(ads->countRequest_Reward, 0);
    EXPECT_TRUE(ads->rewardedAd->IsLoaded());
}

TEST_F(Ads, TestUnitsAreUsedWhenTheSwitchIsOn) {
    AdSettings s = QuickAds();
    s.interstitialUnit = s.rewardedUnit = "not-a-unit";  // production ids that would fail
    // The switch is set in the callback that Start runs before EndBuild, so it is in place when
    // the manager starts.
    Start(s, [](ADS& a) { a.isIDTest = true; });
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(ads->interstitialAd->unitId(), AdNetwork::kTestInterstitialAndroid);
    EXPECT_EQ(ads->rewardedAd->unitId(), AdNetwork::kTestRewardedAndroid);
    EXPECT_TRUE(ads->interstitialAd->IsLoaded());
    EXPECT_TRUE(ads->rewardedAd->IsLoaded());
}

TEST_F(Ads, BypassPaysEveryRewardInTheNextFrameAndSkipsTheInterstitial) {
    // With isCode set, requests are paid without an advertisement.
    Start(QuickAds(), [](ADS& a) { a.isCode = true; });
    Headless::Frame();
    ads->ShowReward_DiamondMenu();
    ads->ShowReward_DiamondMenu_Not();
    ads->ShowReward_Continues();
    ads->ShowReward_x2Diamond();
    ads->ShowReward_WinDiamond();
    ads->ShowInter_EndGame();
    EXPECT_TRUE(Rewards().empty());  // nothing before the frame tick
    Headless::Frame();
    // Paid in the order of the calls, all in one frame. Ids 3 and 4 are missing because no level
    // or shop entry was requested.
    EXPECT_EQ(Rewards(), (std::vector<int>{1, 2, 5, 6, 7}));
    EXPECT_FALSE(ads->isInterDone);
    // The empty format matches both formats, so this rules out a show of either kind.
    EXPECT_EQ(Count("ad", "", "show"), 0);
    Headless::Frames(5);
    // Five more frames must not pay the same requests again.
    EXPECT_EQ(Rewards().size(), 5u);
}

}  // namespace
}  // namespace zuv::test
