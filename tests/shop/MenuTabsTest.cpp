// The shop and the settings inside the real menu screen: reached by its tab bar, pressed through
// the pointer, and popups that cover the whole menu.
#include "menu/MenuFixture.h"
#include "scene/SettingsPanels.h"
#include "scene/ShopPanels.h"
#include "shop/GAMEMANAGER.h"
#include "shop/InfoShop.h"
#include "shop/ShopManager.h"

namespace {

const std::string kShop = "SHOP/Content/ShopBall/";
const std::string kSetting = "SETTING/Content/SettingPanel/";

class MenuTabsTest : public menu_test::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // As the menu scene fills the tabs and adds the notice over the menu.
        manager = GAMEMANAGER::instance;
        ASSERT_NE(manager, nullptr);
        scene::BuildShopPanel(screen.shopContent);
        scene::BuildSettingsPanel(screen.settingContent, screen.root);
        scene::BuildConnectFailMenu(screen.root, manager);
        zuv::Headless::Frame();
        ClearEvents();
    }
    bool Shown(const std::string& path) {
        zuv::GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
    GAMEMANAGER* manager = nullptr;
};

}  // namespace

TEST_F(MenuTabsTest, TheShopTabShowsEverySkinWithOneInUse) {
    ASSERT_TRUE(Press("TabBar/ButtonShop"));
    zuv::Headless::Frame();  // the shop's first-activation step sets the entries up
    ASSERT_NE(ShopManager::instance, nullptr);
    EXPECT_TRUE(Shown(kShop + "Ball_0/ButtonEquip"));
    for (size_t k = 1; k < ShopManager::instance->lstShopBall.size(); ++k)
        EXPECT_TRUE(Shown(kShop + "Ball_" + std::to_string(k) + "/ButtonAds")) << k;

    data().Set_Item(3);
    ShopManager::instance->lstShopBall[3]->LoadBall(3);  // as a fresh shop would show an owned skin
    ClearEvents();
    ASSERT_TRUE(Press(kShop + "Ball_3/ButtonSelect"));
    EXPECT_TRUE(Shown(kShop + "Ball_3/ButtonEquip"));
    EXPECT_TRUE(Shown(kShop + "Ball_0/ButtonSelect"));
    EXPECT_EQ(store().GetInt("KEY_ITEM_SELECTED"), 3);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_ClickBall"});
}

TEST_F(MenuTabsTest, CreditsCoverTheTabBarUntilClosed) {
    ASSERT_TRUE(Press("TabBar/ButtonSetting"));
    ASSERT_TRUE(Press(kSetting + "ButtonCreadit"));
    ASSERT_TRUE(Shown("CREDIT"));
    ASSERT_TRUE(Press("TabBar/ButtonLevel"));
    EXPECT_TRUE(Shown("SETTING")) << "the tab bar lies under the credits";
    ASSERT_TRUE(Press("CREDIT/Box/ButtonCreditHide"));
    EXPECT_FALSE(Shown("CREDIT"));
    ASSERT_TRUE(Press("TabBar/ButtonLevel"));
    EXPECT_FALSE(Shown("SETTING"));
    EXPECT_EQ(Panels(), (std::vector<std::string>{"LEVEL-", "SETTING+", "CREDIT+", "CREDIT-", "SETTING-", "LEVEL+"}));
}

TEST_F(MenuTabsTest, TheMenuNoticeCoversTheMenuUntilClosed) {
    ASSERT_TRUE(Press("TabBar/ButtonShop"));
    manager->Auto_ConnectFail_Menu_Show();
    ClearEvents();
    ASSERT_TRUE(Press(kShop + "Ball_2/ButtonAds"));
    ASSERT_TRUE(Press("TabBar/ButtonLevel"));
    EXPECT_TRUE(Sounds().empty()) << "nothing under the notice takes the presses";
    ASSERT_TRUE(Press("CONNECTFAIL_MENU/Box/Button_ConnectFail_Menu_Hide"));
    EXPECT_FALSE(Shown("CONNECTFAIL_MENU"));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_Click"});
}
