// The skin on the ball in a run: the gameplay screen's skin list and the shop come from one table,
// and a selection made in the shop shows on the ball from the next level loaded.
#include "play/PlayFixture.h"
#include "platform/io/KeyValueStore.h"
#include "platform/ui/Canvas.h"
#include "scene/BallSkins.h"
#include "scene/ShopPanels.h"
#include "shop/InfoShop.h"
#include "shop/ShopManager.h"
#include "support/TestSupport.h"

namespace {

class BallSkinTest : public PlayFixture {
protected:
    void SetUp() override {
        zuv::KeyValueStore::OpenAt(store.File("progress.db"));
        PlayFixture::SetUp();
        WriteMap(1, MapJson(StraightMap(12)));
    }

    ShopManager* OpenShop() {
        zuv::GameObject* canvas = zuv::GameObject::Create("MenuCanvas");
        canvas->AddComponent<zuv::Canvas>();
        ShopManager* shop = scene::BuildShopPanel(canvas);
        zuv::Headless::Frame();
        return shop;
    }

    // Home from the run, as the results panel's home button does, then the next level played.
    void LoadNextLevel() {
        screen().ButtonHome();
        zuv::Headless::RunSeconds(2);
        ASSERT_FALSE(ball().isStartGame);
        screen().gameObject()->SetActive(true);  // as the menu does when a level is played
        SpawnAndArm(1);
    }

    const zuv::Material& Worn() { return ball().meshBall->material; }

    zuv::test::TempDir store;
};

}  // namespace

TEST_F(BallSkinTest, TheShopAndTheGameplayScreenHoldTheSameSkinsInTheSameOrder) {
    EXPECT_EQ(screen().lstSkinBall, scene::BallSkins());
    ShopManager* shop = OpenShop();
    EXPECT_EQ(shop->lstShopBall.size(), screen().lstSkinBall.size());
}

TEST_F(BallSkinTest, ASelectionShowsFromTheNextLevelAndNotOnTheLevelOnScreen) {
    const auto& skins = scene::BallSkins();
    SpawnAndArm(1);
    ASSERT_TRUE(ball().isStartGame);
    EXPECT_EQ(Worn(), skins[0]);

    DATA::instance->Set_Item(2);
    ShopManager* shop = OpenShop();
    shop->lstShopBall[2]->ButtonSelect_Click();
    zuv::Headless::Frames(10);
    EXPECT_EQ(Worn(), skins[0]) << "the level already on screen keeps its ball";

    LoadNextLevel();
    ASSERT_TRUE(ball().isStartGame);
    EXPECT_EQ(Worn(), skins[2]);
}

TEST_F(BallSkinTest, ASelectionThatNamesNoOwnedSkinDressesTheBallInSkinZero) {
    const auto& skins = scene::BallSkins();
    zuv::KeyValueStore::Instance().SetInt("KEY_ITEM99", 1);
    zuv::KeyValueStore::Instance().SetInt("KEY_ITEM-1", 1);
    DATA::instance->Set_Item(2);
    SpawnAndArm(1);
    for (int32_t selected : {7, 99, -1}) {
        DATA::instance->Set_Item_Selected(2);
        LoadNextLevel();
        ASSERT_EQ(Worn(), skins[2]);
        zuv::KeyValueStore::Instance().SetInt("KEY_ITEM_SELECTED", selected);
        LoadNextLevel();
        ASSERT_TRUE(ball().isStartGame) << selected;
        EXPECT_EQ(Worn(), skins[0]) << selected;
    }
}
