// A skin unlocked by its watch-ad button on the real menu scene with the ad manager and the
// in-process ad network: paid once when the advertisement is watched, nothing otherwise.
#include "menu/MenuFixture.h"

#include "ads/ADS.h"
#include "platform/ads/AdNetwork.h"
#include "scene/AdManager.h"
#include "scene/ShopPanels.h"
#include "shop/GAMEMANAGER.h"
#include "shop/InfoShop.h"
#include "shop/ShopManager.h"

namespace {

const std::string kShop = "SHOP/Content/ShopBall/";

// Tests call StartWith where a fixture would normally use SetUp, because the network's behaviour
// has to be chosen before the scene that uses it is built.
class ShopAds : public menu_test::MenuFixture {
protected:
    void SetUp() override {}  // each test starts with its own network

    void StartWith(double fill, zuv::AdViewer viewer = zuv::AdViewer::Watch) {
        // The order matters: the network is cleared and configured first, since the ad manager
        // built further down asks it for advertisements as it starts.
        zuv::AdNetwork::Get().Reset();
        zuv::AdSettings s;
        s.fill = fill;
        s.latency = 0.1;
        s.show = 0.5;
        s.viewer = viewer;
        zuv::AdNetwork::Get().Configure(s);
        Start();
        scene::BuildConnectFailMenu(screen.root, GAMEMANAGER::instance);
        shop = scene::BuildShopPanel(screen.shopContent);
        scene::BuildAdManager(managers);
        RunSeconds(fill > 0 ? 0.5 : 2);  // the start-up loads have their answers
        ASSERT_TRUE(Press("TabBar/ButtonShop"));
        zuv::Headless::Frame();
        // Drops the events of starting up and of the tab press, so the first sound a test sees
        // comes from its own press.
        ClearEvents();
    }
    void TearDown() override {
        // The scene goes before the network it uses. The network is shared by the whole process,
        // so without the reset its settings would reach the next test.
        MenuFixture::TearDown();
        zuv::AdNetwork::Get().Reset();
    }
    bool Shown(const std::string& path) {
        zuv::GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
    int Paid(int id) const {
        int n = 0;
        // The event name is tested first because other kinds of event need not carry an id or a
        // paid field.
        for (const auto& e : events) n += e["ev"] == "reward" && e["id"] == id && e["paid"];
        return n;
    }

    ShopManager* shop = nullptr;
};

}  // namespace

TEST_F(ShopAds, AWatchedAdvertisementUnlocksTheSkinAndPutsItInUseOnce) {
    StartWith(1);
    ASSERT_TRUE(Press(kShop + "Ball_4/ButtonAds"));
    // Long enough for the 0.5 s show to end and the reward to arrive.
    RunSeconds(2);
    EXPECT_EQ(Paid(4), 1);
    EXPECT_TRUE(Shown(kShop + "Ball_4/ButtonEquip"));
    // Null, not merely hidden: with the button gone, no second advertisement can be asked for this
    // skin.
    EXPECT_EQ(Find(kShop + "Ball_4/ButtonAds"), nullptr);
    EXPECT_TRUE(Shown(kShop + "Ball_0/ButtonSelect"));
    EXPECT_EQ(store().GetInt("KEY_ITEM4"), 1);
    EXPECT_EQ(store().GetInt("KEY_ITEM_SELECTED"), 4);
    std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(sounds.front(), "Sound_Click");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Sound_UnlockBall"), 1);

    // Another entry asked for afterwards is paid to that entry, not to this one again.
    ClearEvents();
    ASSERT_TRUE(Press(kShop + "Ball_7/ButtonAds"));
    RunSeconds(2);
    EXPECT_EQ(Paid(4), 1);
    EXPECT_TRUE(Shown(kShop + "Ball_7/ButtonEquip"));
    // Losing the mark does not lose the skin: the earlier one stays owned and can be selected
    // again.
    EXPECT_TRUE(Shown(kShop + "Ball_4/ButtonSelect"));
    EXPECT_EQ(store().GetInt("KEY_ITEM_SELECTED"), 7);
}

TEST_F(ShopAds, NoAdvertisementOrOneClosedEarlyLeavesTheSkinLocked) {
    const struct {
        const char* what;
        double fill;
        zuv::AdViewer viewer;
        bool notice;
    } cases[] = {
        {"none to show", 0, zuv::AdViewer::Watch, true},
        {"closed before the reward", 1, zuv::AdViewer::CloseEarly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs again for each case with no TearDown between; its reset keeps the first case's fill
        // and viewer out of the second.
        StartWith(c.fill, c.viewer);
        ASSERT_TRUE(Press(kShop + "Ball_4/ButtonAds"));
        RunSeconds(2);
        EXPECT_EQ(Paid(4), 0);
        EXPECT_TRUE(Shown(kShop + "Ball_4/ButtonAds"));
        EXPECT_TRUE(Shown(kShop + "Ball_0/ButtonEquip"));
        EXPECT_EQ(store().GetInt("KEY_ITEM4"), 0);
        EXPECT_EQ(store().GetInt("KEY_ITEM_SELECTED"), 0);
        // The notice tells the two apart: it appears when there was nothing to show, not when the
        // viewer closed the advertisement.
        EXPECT_EQ(Shown("CONNECTFAIL_MENU"), c.notice);
    }
}
