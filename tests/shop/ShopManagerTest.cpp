/*
 * Checks the ball shop from its first opening to a relaunch: which skin is in use, which are owned
 * or locked, and what selecting and unlocking write to the store. States gives one letter for each
 * entry in table order, U for in use, O for owned and L for locked, so a whole shop compares as a
 * string. The shop reads its state when its tab is first shown, so tests set up ownership and
 * selection before OpenTab. Clearing the events afterwards leaves just the sounds, store writes
 * and skin changes of the action under test.
 */
#include <set>
#include <tuple>

#include "ShopScene.h"
#include "platform/ui/SphereImage.h"
#include "scene/BallSkins.h"

using zuv::Headless;

namespace {
class ShopManagerTest : public ShopScene {};
}  // namespace

TEST_F(ShopManagerTest, FirstRunShowsSkinZeroInUseAndEveryOtherLocked) {
    ASSERT_EQ(shop->lstShopBall.size(), scene::BallSkins().size());
    EXPECT_EQ(ShopManager::instance, nullptr) << "the shop wakes when its tab is first shown";
    OpenTab(shopTab);
    EXPECT_EQ(ShopManager::instance, shop);
    EXPECT_EQ(States(), "U" + std::string(scene::BallSkins().size() - 1, 'L'));
    EXPECT_EQ(shop->BallSelected.get(), &Entry(0));
    // An entry's id must equal its position, since the id picks both the skin and the store key:
    // entry 3 is paid for under KEY_ITEM3.
    for (size_t k = 0; k < shop->lstShopBall.size(); ++k) EXPECT_EQ(Entry(static_cast<int>(k)).id, static_cast<int>(k));
}

TEST_F(ShopManagerTest, EachEntryPreviewsItsOwnSkinAndTheSkinsLookDifferent) {
    const auto& skins = scene::BallSkins();
    ASSERT_GE(skins.size(), 10u);
    EXPECT_LT(skins.size(), 16u) << "the renderer keeps 16 ball pictures: more would be made anew every frame";
    std::set<std::tuple<uint32_t, uint32_t>> colours;
    for (size_t k = 0; k < skins.size(); ++k) {
        zuv::GameObject* preview = Find("Ball_" + std::to_string(k) + "/Preview");
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->GetComponent<zuv::SphereImage>()->material, skins[k]) << k;
        // Colours are packed into 8 bits a channel so that the set can order them. The pair of
        // base and accent has to be unique; two skins may still share one of the two.
        auto pack = [](zuv::Color c) {
            return static_cast<uint32_t>(c.r * 255) << 16 | static_cast<uint32_t>(c.g * 255) << 8 | static_cast<uint32_t>(c.b * 255);
        };
        colours.insert({pack(skins[k].baseColor), pack(skins[k].accentColor)});
        // Patterns may repeat across the table, but not side by side, so neighbours can be told
        // apart by more than colour.
        if (k > 0) {
            EXPECT_NE(skins[k].pattern, skins[k - 1].pattern) << "neighbours " << k - 1 << " and " << k;
        }
    }
    EXPECT_EQ(colours.size(), skins.size()) << "no two skins share their colours";
}

TEST_F(ShopManagerTest, SelectingMovesTheMarkAndStoresTheSelection) {
    // Ownership goes in before the tab opens, so the entries wake with it: skins 2 and 5 owned and
    // 0 in use read as ULOLLO.
    DATA::instance->Set_Item(2);
    DATA::instance->Set_Item(5);
    OpenTab(shopTab);
    ASSERT_EQ(States().substr(0, 6), "ULOLLO");
    events.clear();

    Press("Ball_2/ButtonSelect");
    // The old entry drops back to owned rather than locked, so the U moves from place 0 to place 2
    // and no second one appears.
    EXPECT_EQ(States().substr(0, 6), "OLULLO");
    EXPECT_EQ(shop->BallSelected.get(), &Entry(2));
    EXPECT_EQ(Store().GetInt("KEY_ITEM_SELECTED"), 2);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_ClickBall"});
    ASSERT_EQ(Events("skin").size(), 1u);
    EXPECT_EQ(Events("skin")[0]["selected"], 2);

    Press("Ball_5/ButtonSelect");
    EXPECT_EQ(States().substr(0, 6), "OLOLLU");
    EXPECT_EQ(Store().GetInt("KEY_ITEM_SELECTED"), 5);

    // An entry in use has no select button to press, and a locked one cannot be selected.
    Press("Ball_5/ButtonEquip/Badge");
    Press("Ball_1/ButtonAds");
    EXPECT_EQ(States().substr(0, 6), "OLOLLU");
    EXPECT_EQ(Store().GetInt("KEY_ITEM_SELECTED"), 5);
}

TEST_F(ShopManagerTest, UnlockPutsTheSkinInUseAtOnceAndWritesBothKeys) {
    OpenTab(shopTab);
    events.clear();
    // Called directly, so the reward path is tested without an ad. Entry 3 goes from locked
    // straight to in use, with no separate press on select.
    Entry(3).AdsDone_BallUnlock();  // as the ad manager pays reward id 4
    Headless::Frame();
    EXPECT_EQ(States().substr(0, 5), "OLLUL");
    EXPECT_EQ(Find("Ball_3/ButtonAds"), nullptr) << "destroyed for good";
    EXPECT_EQ(Store().GetInt("KEY_ITEM3"), 1);
    EXPECT_EQ(Store().GetInt("KEY_ITEM_SELECTED"), 3);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_UnlockBall"});
    std::vector<std::string> writes;
    for (const auto& e : Events("store")) writes.push_back(e["key"]);
    // The list is exact: the selection is written first, then the ownership, and nothing else.
    // Swapping the two or adding another write fails here.
    EXPECT_EQ(writes, (std::vector<std::string>{"KEY_ITEM_SELECTED", "KEY_ITEM3"}));
}

TEST_F(ShopManagerTest, WatchAdWithoutAnAdManagerClicksAndPaysNothing) {
    OpenTab(shopTab);
    std::string before = States();
    events.clear();
    Press("Ball_4/ButtonAds");
    // Two seconds of frames give a late reward time to arrive, so the checks below would also
    // catch one paid after a delay.
    Headless::RunSeconds(2);
    EXPECT_EQ(States(), before);
    EXPECT_EQ(Store().GetInt("KEY_ITEM4"), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_Click"});
    EXPECT_TRUE(Events("store").empty());
    EXPECT_TRUE(Events("skin").empty());
}

TEST_F(ShopManagerTest, ARelaunchComesUpAsTheStoreSays) {
    DATA::instance->Set_Item(1);
    OpenTab(shopTab);
    // Skin 6 becomes owned through an unlock and skin 1 through DATA, and the press then moves the
    // mark from 6 to 1. After the relaunch that reads OULLLLOL: 0 and 6 owned, 1 in use.
    Entry(6).AdsDone_BallUnlock();
    Press("Ball_1/ButtonSelect");

    Launch();
    OpenTab(shopTab);
    EXPECT_EQ(States().substr(0, 8), "OULLLLOL");
    EXPECT_EQ(shop->BallSelected.get(), &Entry(1));
}

// A store written by an older or doctored game may name a skin that is not owned or not in the
// table: the shop then shows skin 0 in use, with exactly one entry marked.
TEST_F(ShopManagerTest, ASelectionThatNamesNoOwnedSkinFallsBackToSkinZero) {
    // Cases with ownSelected also store an ownership key for the bad number, such as KEY_ITEM42,
    // so an owned key alone must not be enough: the number has to lie within the table too. The
    // last case takes away skin 0's own key, and skin 0 is still the one shown in use.
    const struct {
        const char* what;
        int32_t selected;
        bool ownSelected;
        bool dropSkinZero;
    } cases[] = {
        {"not owned", 7, false, false},
        {"past the table", 42, true, false},
        {"negative", -3, true, false},
        {"far out of range", 2147483647, true, false},
        {"skin 0 lost its key", 0, false, true},
    };
    for (const auto& c : cases) {
        Store().DeleteAll();
        Launch();
        // These keys are written after Launch, so nothing the start stores can replace them, and
        // before OpenTab, when the shop first reads them.
        if (c.ownSelected) Store().SetInt("KEY_ITEM" + std::to_string(c.selected), 1);
        if (c.dropSkinZero) Store().SetInt("KEY_ITEM0", 0);
        Store().SetInt("KEY_ITEM_SELECTED", c.selected);
        OpenTab(shopTab);
        std::string states = States();
        EXPECT_EQ(states[0], 'U') << c.what;
        // Checking the first letter alone would miss a second entry also marked as in use.
        EXPECT_EQ(std::count(states.begin(), states.end(), 'U'), 1) << c.what << ": " << states;
        EXPECT_EQ(shop->BallSelected.get(), &Entry(0)) << c.what;
    }
}
