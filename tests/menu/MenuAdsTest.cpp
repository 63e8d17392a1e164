// The menu's three rewards through the ad manager, with its developer switch that completes every
// advertisement at once: free diamonds (id 1), the popup's diamonds (id 2) and a level unlocked by
// an advertisement (id 3).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ADS.h"
#include "menu/MenuFixture.h"
#include "platform/ads/AdNetwork.h"

using namespace zuv;

namespace {

// Runs the advertisement buttons from press to payout, with a real ad manager added to the
// fixture's menu. SetUp clears the ad network, starts the menu and then creates the manager;
// TearDown takes the engine's objects down before it clears the network again, so no state passes
// between tests. Each test then presses a button and checks balance, sounds and screens.
class MenuAds : public menu_test::MenuFixture {
protected:
    void SetUp() override {
        AdNetwork::Get().Reset();
        MenuFixture::SetUp();
        GameObject* object = GameObject::Create("ADS_OBJ");
        // Kept inactive until isCode is set, so that the component's first activation already sees
        // the switch.
        object->SetActive(false);
        ads = object->AddComponent<ADS>();
        ads->isCode = true;
        object->SetActive(true);
        Headless::Frame();
        ClearEvents();
    }
    void TearDown() override {
        MenuFixture::TearDown();
        AdNetwork::Get().Reset();
    }
    ADS* ads = nullptr;
};

TEST_F(MenuAds, FreeDiamondsPayTwenty) {
    ASSERT_TRUE(Press("Header/ButtonAds_DiamondMenu"));
    RunSeconds(0.3);
    EXPECT_EQ(Balance(), 20);
    EXPECT_EQ(data().txtDiamondMenu->text(), "20");
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Sound_Click", "Sound_RewardDiamond"}));
}

TEST_F(MenuAds, ThePopupsAdvertisementPaysTwentyAndClosesIt) {
    SetBalance(50);
    ASSERT_TRUE(Press(entry(4).BUTTONDIAMOND.get()));  // 400 wanted
    RunSeconds(0.3);
    ASSERT_TRUE(menu().NotDiamondObj->activeSelf());
    ClearEvents();
    ASSERT_TRUE(Press("NotDiamondObj/NoDiamondMove/ButtonAds_DiamondMenu_Not"));
    RunSeconds(0.3);
    EXPECT_FALSE(menu().NotDiamondObj->activeSelf());
    // The refused purchase took nothing from the 50, so the reward of 20 makes 70.
    EXPECT_EQ(Balance(), 70);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Sound_Click", "Sound_RewardDiamond"}));
}

TEST_F(MenuAds, AnAdvertisementUnlocksALevelAndStartsIt) {
    InfoLevel& e = entry(5);
    ASSERT_TRUE(Press(e.BUTTONADS.get()));
    Headless::Frames(3);
    // The reward here is the level itself, so its start is heard and no diamond sound.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Sound_Click", "Sound_Play"}));
    EXPECT_EQ(store().GetInt("KEY_LEVEL5"), 1);
    EXPECT_EQ(store().GetInt("KEY_LEVEL_SELECTED"), 5);
    EXPECT_EQ(Balance(), 0);
    EXPECT_EQ(menu().LevelPlaying.get(), &e);
    RunSeconds(0.6);
    EXPECT_TRUE(gameplay().gameObject()->activeSelf());
    EXPECT_FALSE(screen.root->activeSelf());
}

}  // namespace
