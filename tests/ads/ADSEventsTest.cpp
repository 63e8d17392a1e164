// Event orders of the ad network on its own thread, in lockstep with the frames and free-running:
// each earned reward is paid exactly once to the id it was shown for, a close starts the next load,
// failures end in a notice and a new load cycle, never in a payout.
#include "AdsFixture.h"

namespace zuv::test {
namespace {

struct AdsEvents : AdsFixture, testing::WithParamInterface<bool> {
    void SetUp() override {
        AdsFixture::SetUp();
        lockstep = GetParam();
    }
    void StartSettled(const AdSettings& s) {
        Start(s);
        ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    }
    // Until the rewarded advertisement shown is over and its successor has an answer.
    void FinishRewarded() {
        ASSERT_TRUE(RunUntil([&] {
            return Count("ad", "rewarded", "closed") + Count("ad", "rewarded", "show-failed") > 0 &&
                   Count("ad", "rewarded", "loaded") + Count("ad", "rewarded", "failed") >= 2;
        }));
        RunSeconds(1);  // time for any duplicate to show up
    }
};

struct OrderCase {
    const char* name;
    std::vector<AdEndEvent> order;
    AdViewer viewer;
    bool failToShow, hang;
    bool paid;
};

TEST_P(AdsEvents, EachOrderOfEventsPaysAtMostOnceAndLoadsTheNext) {
    using E = AdEndEvent;
    const OrderCase cases[] = {
        {"earned then closed", {E::Earned, E::Closed}, AdViewer::Watch, false, false, true},
        {"closed then earned", {E::Closed, E::Earned}, AdViewer::Watch, false, false, true},
        {"closed without earned", {E::Closed}, AdViewer::Watch, false, false, false},
        {"earned twice", {E::Earned, E::Earned, E::Closed}, AdViewer::Watch, false, false, true},
        {"closed early", {E::Earned, E::Closed}, AdViewer::CloseEarly, false, false, false},
        {"failed to show", {E::Earned, E::Closed}, AdViewer::Watch, true, false, false},
        {"never opens", {E::Earned, E::Closed}, AdViewer::Watch, false, true, false},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        AdsFixture::SetUp();
        AdSettings s = QuickAds();
        s.order = c.order;
        s.viewer = c.viewer;
        s.failToShow = c.failToShow;
        s.hang = c.hang;
        StartSettled(s);
        ads->ShowReward_Continues();
        FinishRewarded();
        EXPECT_EQ(Rewards(), c.paid ? std::vector<int>{5} : std::vector<int>{});
        EXPECT_EQ(Count("ad", "rewarded", "load"), 2);  // start-up, and one after the show
        EXPECT_EQ(Count("ad", "rewarded", "earned"), c.paid ? 1 : 0);
        const bool failed = c.failToShow || c.hang;
        EXPECT_EQ(Count("ad", "rewarded", "show-failed"), failed ? 1 : 0);
        EXPECT_EQ(Count("ad", "rewarded", "closed"), failed ? 0 : 1);
        EXPECT_FALSE(AdNetwork::Get().showing());
    }
}

TEST_P(AdsEvents, TheRewardIsTheOneAskedForWhenTheAdvertisementWasShown) {
    StartSettled(QuickAds());
    ads->ShowReward_Continues();
    Headless::Frame();
    ads->ShowReward_x2Diamond();  // another request while the first one runs: nothing is loaded
    EXPECT_EQ(ads->idReward, 6);
    FinishRewarded();
    EXPECT_EQ(Rewards(), std::vector<int>{5});
    EXPECT_EQ(Count("ad", "rewarded", "show-failed"), 1);
}

TEST_P(AdsEvents, TheInterstitialClosesAndTheNextOneLoads) {
    StartSettled(QuickAds());
    ads->ShowInter_EndGame();
    EXPECT_TRUE(AdNetwork::Get().showing());
    ASSERT_TRUE(RunUntil([&] { return Count("ad", "interstitial", "loaded") == 2; }));
    RunSeconds(1);
    EXPECT_EQ(Count("ad", "interstitial", "opened"), 1);
    EXPECT_EQ(Count("ad", "interstitial", "closed"), 1);
    EXPECT_EQ(Count("ad", "interstitial", "load"), 2);
    EXPECT_EQ(Count("ad", "rewarded", "load"), 1);  // booked to its own format only
    EXPECT_TRUE(ads->interstitialAd->IsLoaded());
}

TEST_P(AdsEvents, AnInterstitialThatNeverOpensIsGivenUpAndReloaded) {
    AdSettings s = QuickAds();
    s.hang = true;
    StartSettled(s);
    const double shown = Engine::Get().time();
    ads->ShowInter_EndGame();
    ASSERT_TRUE(RunUntil([&] { return Count("ad", "interstitial", "show-failed") == 1; }, 10));
    EXPECT_NEAR(Engine::Get().time() - shown, ads->timeOpenAd, 0.05);
    ASSERT_TRUE(RunUntil([&] { return Count("ad", "interstitial", "loaded") == 2; }));
    EXPECT_EQ(Count("ad", "interstitial", "load"), 2);
}

TEST_P(AdsEvents, NothingLoadedStartsOneCycleHoweverOftenTheButtonIsPressed) {
    AdSettings s = QuickAds();
    s.fill = 0;
    Start(s);
    ASSERT_TRUE(RunUntil([&] { return Count("ad", "rewarded", "failed") == 6; }));
    ads->ShowReward_DiamondMenu();
    Headless::Frames(3);
    ads->ShowReward_DiamondMenu();  // while that cycle is under way
    ASSERT_TRUE(RunUntil([&] { return !ads->isRequesting_Reward; }));
    RunSeconds(1);
    EXPECT_EQ(Count("ad", "rewarded", "show-failed"), 2);
    EXPECT_EQ(Count("ad", "rewarded", "load"), 12);  // the start-up's six, then one cycle's six
    EXPECT_TRUE(Rewards().empty());
}

INSTANTIATE_TEST_SUITE_P(Threads, AdsEvents, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Lockstep" : "FreeRunning"; });

}  // namespace
}  // namespace zuv::test
