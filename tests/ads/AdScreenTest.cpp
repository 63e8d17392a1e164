// The advertisement's card over the game: countdown, reward line, close button, the sound held.
#include "AdsFixture.h"

#include "platform/audio/AudioDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace zuv::test {
namespace {

// Finds the advertisement's card among the scene's root objects, under the name AdScreen.
struct AdCard : AdsFixture {
    // Looked up afresh on each call and null when no card is up. A destroyed object can still be
    // among the roots, so those are skipped.
    GameObject* Card() const {
        for (Transform* root : Engine::Get().roots())
            if (root->gameObject()->name() == "AdScreen" && !root->gameObject()->isDestroyed()) return root->gameObject();
        return nullptr;
    }
    // Null without a card; the tests check that the card exists before they use a part of it.
    GameObject* Part(const char* path) const { return Card() ? Card()->Find(path) : nullptr; }
};

TEST_F(AdCard, APlayerWatchesEarnsAndClosesWithTheButton) {
    AdSettings s = QuickAds();
    s.viewer = AdViewer::Player;
    s.show = 2;
    // The sound must be open for the pause to be observable; it may already be open from an
    // earlier test in the same process.
    if (!AudioDevice::IsOpen()) AudioDevice::Open(true);
    Start(s);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    ads->ShowReward_x2Diamond();
    ASSERT_NE(Card(), nullptr);
    EXPECT_TRUE(AudioDevice::IsPaused());
    Text* countdown = Part("Card/Countdown")->GetComponent<Text>();
    EXPECT_EQ(countdown->text(), "Reward in 2");
    EXPECT_FALSE(Part("Card/ButtonCloseAd")->activeSelf());
    // The countdown rounds up: after 1.1 of 2 s there are 0.9 s left, shown as 1. The next second
    // brings the total to 2.1 s and ends it.
    RunSeconds(1.1);
    EXPECT_EQ(countdown->text(), "Reward in 1");
    RunSeconds(1);
    EXPECT_TRUE(Part("Card/ButtonCloseAd")->activeSelf());
    EXPECT_TRUE(Part("Card/Earned")->activeSelf());
    // One more frame lets the earned event reach the manager and be paid.
    Headless::Frame();
    EXPECT_EQ(Rewards(), std::vector<int>{6});  // earned at the end, before the close
    // With the Player viewer no amount of waiting closes the card; only the click below does.
    RunSeconds(3);
    EXPECT_NE(Card(), nullptr);  // the player has not closed it
    Part("Card/ButtonCloseAd")->GetComponent<Button>()->Click();
    Headless::Frames(2);
    EXPECT_EQ(Card(), nullptr);
    EXPECT_FALSE(AudioDevice::IsPaused());
    EXPECT_EQ(Count("ad", "rewarded", "closed"), 1);
    // Still a single payout: the close must not pay the reward again.
    EXPECT_EQ(Rewards(), std::vector<int>{6});
}

TEST_F(AdCard, AWatchedInterstitialTakesItsCardDownWhenItCloses) {
    Start(QuickAds());
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    ads->ShowInter_EndGame();
    ASSERT_NE(Card(), nullptr);
    // The 0.5 s show rounds up to 1, and an interstitial shows the bare number because it earns
    // nothing.
    EXPECT_EQ(Part("Card/Countdown")->GetComponent<Text>()->text(), "1");
    EXPECT_EQ(Part("Card/Earned")->activeSelf(), false);
    ASSERT_TRUE(RunUntil([&] { return Count("ad", "interstitial", "closed") == 1; }));
    Headless::Frame();
    EXPECT_EQ(Card(), nullptr);
}

TEST_F(AdCard, ACardTornDownWithItsSceneClosesTheAdvertisement) {
    AdSettings s = QuickAds();
    // This viewer does not close the card by itself, so the closed event awaited below must come
    // from destroying it.
    s.viewer = AdViewer::Player;
    Start(s);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    ads->ShowInter_EndGame();
    ASSERT_NE(Card(), nullptr);
    GameObject::Destroy(Card());
    // Limited to 2 s of game time. Without the close the network would go on counting the
    // advertisement as showing.
    ASSERT_TRUE(RunUntil([&] { return Count("ad", "interstitial", "closed") == 1; }, 2));
    EXPECT_FALSE(AdNetwork::Get().showing());
}

}  // namespace
}  // namespace zuv::test
