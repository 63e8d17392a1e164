// Rewards reach the screens that asked for them, on the real menu scene with the ad manager: the
// menu's diamonds, a level entry, a shop entry; and the connection-failure notice by reward id.
#include "menu/MenuFixture.h"

#include "ads/ADS.h"
#include "platform/ads/AdNetwork.h"
#include "scene/AdManager.h"
#include "shop/GAMEMANAGER.h"
#include "shop/InfoShop.h"
#include "shop/ShopManager.h"

namespace {

using menu_test::MenuFixture;
using zuv::AdNetwork;
using zuv::AdSettings;

// Runs the ad manager inside the menu test scene. A test calls StartWith once, makes one request,
// waits for the advertisement to finish, then reads the reward and panel events it caused.
class AdRewards : public MenuFixture {
protected:
    // Overridden to do nothing, so a test must call StartWith before it touches the scene, ads or
    // shop.
    void SetUp() override {}  // each test starts with its own network settings

    // The network is configured before the ad manager is built, so its start-up loads already run
    // under these settings. Fill 1 lets loads succeed and fill 0 makes them fail.
    void StartWith(double fill) {
        AdNetwork::Get().Reset();
        AdSettings s;
        s.fill = fill;
        s.latency = 0.1;
        s.show = 0.5;
        AdNetwork::Get().Configure(s);
        Start();
        scene::BuildConnectFailMenu(screen.root, GAMEMANAGER::instance);
        scene::BuildConnectFailPlay(world.screen->gameObject(), GAMEMANAGER::instance);
        shop = scene::BuildShopPanel(screen.shopContent);
        ads = scene::BuildAdManager(managers)->GetComponent<ADS>();
        // A successful load answers after 0.1 s, so 0.5 s is enough. With no fill the manager
        // makes six attempts per cycle, at least 0.6 s of latency, hence the longer wait.
        RunSeconds(fill > 0 ? 0.5 : 2);  // the start-up loads have their answers
        // Drops what start-up recorded, so the tests see only the events of their own request.
        ClearEvents();
    }
    void TearDown() override {
        // The scene goes first and the network is reset after it, so no settings carry over to the
        // next test.
        MenuFixture::TearDown();
        AdNetwork::Get().Reset();
    }
    // Until the rewarded advertisement has closed and its successor is loaded.
    void WatchToTheEnd() { RunSeconds(1.5); }

    std::vector<std::string> PanelsOpened() const {
        std::vector<std::string> out;
        // A panel entry ending in '+' records an opening; other entries are left out.
        for (const std::string& p : Panels())
            if (p.back() == '+') out.push_back(p);
        return out;
    }
    std::vector<int> Rewards() const {
        std::vector<int> ids;
        // A reward event counts only when its paid field is true.
        for (const auto& e : events)
            if (e["ev"] == "reward" && e["paid"]) ids.push_back(e["id"]);
        return ids;
    }

    ADS* ads = nullptr;
    ShopManager* shop = nullptr;
};

TEST_F(AdRewards, TheMenuDiamondButtonPaysTwentyOnce) {
    StartWith(1);
    SetBalance(5);
    ASSERT_TRUE(Press("Header/ButtonAds_DiamondMenu"));
    WatchToTheEnd();
    EXPECT_EQ(Rewards(), std::vector<int>{1});
    // The starting 5 plus the reward of 20; a second payout would give 45.
    EXPECT_EQ(Balance(), 25);
}

TEST_F(AdRewards, ALevelEntryUnlocksAndStartsItsLevel) {
    StartWith(1);
    InfoLevel& locked = entry(5);
    ASSERT_TRUE(Press(locked.BUTTONADS.get()));
    WatchToTheEnd();
    EXPECT_EQ(Rewards(), std::vector<int>{3});
    EXPECT_EQ(data().Get_Level("5"), 1);
    EXPECT_EQ(data().Get_Level_Selected(), 5);
    std::vector<std::string> sounds = Sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Sound_Play"), sounds.end());
}

TEST_F(AdRewards, AShopEntryUnlocksAndIsPutInUse) {
    StartWith(1);
    ASSERT_TRUE(Press("TabBar/ButtonShop"));
    // Position 3 in the list is also the item number expected as selected at the end.
    InfoShop* skin = shop->lstShopBall.at(3).get();
    ASSERT_NE(skin, nullptr);
    ads->ShowReward_UnlockBall(skin);
    WatchToTheEnd();
    EXPECT_EQ(Rewards(), std::vector<int>{4});
    EXPECT_EQ(data().Get_Item_Selected(), 3);
}

TEST_F(AdRewards, NothingToShowOpensTheNoticeOfTheScreenThatAsked) {
    StartWith(0);
    struct Case {
        int idReward;
        const char* notice;
    } cases[] = {
        {1, "CONNECTFAIL_MENU+"}, {2, "CONNECTFAIL_MENU+"}, {3, "CONNECTFAIL_MENU+"}, {4, "CONNECTFAIL_MENU+"},
        {5, "CONNECTFAIL_PLAY+"}, {6, "CONNECTFAIL_PLAY+"}, {7, "CONNECTFAIL_PLAY+"},
    };
    // With fill 0 nothing is loaded, so each request must end in exactly one notice and no payout.
    // Ids 1 to 4 belong to the menu, 5 to 7 to the play screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        // Both notices start closed, so one left open by the previous case cannot affect this one.
        GAMEMANAGER::instance->CONNECTFAIL_MENU->SetActive(false);
        GAMEMANAGER::instance->CONNECTFAIL_PLAY->SetActive(false);
        ClearEvents();
        ads->idReward = c.idReward;  // as each screen's request sets it
        ads->Show_Reward();
        RunSeconds(1);
        EXPECT_EQ(PanelsOpened(), std::vector<std::string>{c.notice});
        EXPECT_TRUE(Rewards().empty());
    }
}

}  // namespace
