/*
 * Checks how player progress is stored, reset and shown: level unlocks, stars, diamonds, skins and
 * the count behind the rate prompt. Tests build a ProgressScene, which starts on an empty store,
 * then either call DATA directly or write raw keys and restart to see what a new start makes of
 * them. Results are read back by three routes, DATA's getters, the store's keys and the label
 * texts, so a value that is right in memory but never saved still fails. Label checks come after
 * simulated time has passed where the number is counted up.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ProgressScene.h"

using progress_test::ProgressScene;

namespace {

// Row of the key tables below. The first row in such a list has to name the type so that the
// compiler can deduce the element type; the rows after it can be bare braces.
struct StoredValue {
    const char* key;
    int32_t value;
};

// States the defaults in one place, for a first start and for a start that wiped older progress.
// Levels 1 to 3 are open and 4 is the first closed one; skin 0 is owned and selected. The version
// keys are read from the store itself, since a start must also save them for the next start to
// accept the data.
void ExpectFreshInstall(ProgressScene& scene) {
    DATA& data = *scene.data;
    EXPECT_EQ(data.Get_Level("1"), 1);
    EXPECT_EQ(data.Get_Level("2"), 1);
    EXPECT_EQ(data.Get_Level("3"), 1);
    EXPECT_EQ(data.Get_Level("4"), 0);
    EXPECT_EQ(data.Get_Level_Selected(), 1);
    EXPECT_EQ(data.Get_Item(0), 1);
    EXPECT_EQ(data.Get_Item(1), 0);
    EXPECT_EQ(data.Get_Item_Selected(), 0);
    EXPECT_EQ(data.Get_TargetShowRate(), 3);
    EXPECT_EQ(data.Get_CountShowRate(), 0);
    EXPECT_EQ(ProgressScene::Store().GetInt("KEY_OPENGAME"), 1001);
    EXPECT_EQ(ProgressScene::Store().GetInt("KEY_VERRATE"), 1);
    // ProgressScene gives the labels the text "-", so reading "0" shows that DATA really wrote
    // them.
    data.GetDiamondMenu();
    EXPECT_EQ(scene.starMenu->text(), "0");
    EXPECT_EQ(scene.diamondMenu->text(), "0");
}

}  // namespace

TEST(DATA, FreshInstallHoldsTheDefaults) {
    ProgressScene scene;
    EXPECT_EQ(DATA::instance, scene.data);
    ExpectFreshInstall(scene);
}

// The stored version must equal 1001 exactly: a newer 1002 wipes the progress just as 1000 and -1
// do.
TEST(DATA, OnlyOurDataVersionKeepsTheProgress) {
    struct Case {
        int32_t storedVersion;
        bool kept;
    };
    for (Case c : {Case{1000, false}, Case{1002, false}, Case{-1, false}, Case{1001, true}}) {
        SCOPED_TRACE(c.storedVersion);
        ProgressScene scene;
        (scene.data->TEST)();  // plenty of progress to lose
        // Has to follow TEST and precede Restart. Progress left by TEST alone is wiped at the next
        // start, so the kept case depends on this write.
        ProgressScene::Store().SetInt("KEY_OPENGAME", c.storedVersion);
        ProgressScene::Store().SetInt("KEY_VERRATE", 1);
        scene.Restart();
        if (c.kept) {
            EXPECT_EQ(scene.data->Get_Level("300"), 1);
            EXPECT_EQ(scene.Balance(), 3000);
        } else {
            ExpectFreshInstall(scene);
            // Level 300, the stars and the balance were filled by TEST, so these catch a wipe that
            // restores the defaults but leaves other keys behind.
            EXPECT_EQ(scene.data->Get_Level("300"), 0);
            EXPECT_EQ(scene.data->Get_Level_Star(1), 0);
            EXPECT_EQ(scene.Balance(), 0);
        }
    }
}

TEST(DATA, NewRateSchemeResetsOnlyTheTarget) {
    ProgressScene scene;
    // KEY_OPENGAME still holds the 1001 saved by the first start, so only the rate version 7
    // differs from what DATA expects. The target 9 must go back to 3, while the count 2 and the 55
    // diamonds stay.
    for (StoredValue v : {StoredValue{"KEY_VERRATE", 7},
                          {"KEY_TARGETSHOWRATE", 9},
                          {"KEY_COUNTSHOWRATE", 2},
                          {"KEY_DIAMOND", 55}})
        ProgressScene::Store().SetInt(v.key, v.value);
    scene.Restart();
    EXPECT_EQ(scene.data->Get_TargetShowRate(), 3);
    EXPECT_EQ(scene.data->Get_CountShowRate(), 2);
    // The field is compared as well as the getter, because a restart must load the saved count
    // into memory.
    EXPECT_EQ(scene.data->countRate, 2);
    EXPECT_EQ(ProgressScene::Store().GetInt("KEY_VERRATE"), 1);
    EXPECT_EQ(scene.Balance(), 55);
}

// The rate prompt comes due on the 3rd return home, then after 4 more, then after 5 more, and the
// count survives a restart of the app at any point.
TEST(DATA, RatePromptComesDueLaterEachTime) {
    const std::vector<bool> expected = {false, false, true,  false, false, false,
                                        true,  false, false, false, false, true};
    // -1 matches no index, so that pass runs without a restart. 3 restarts just after the first
    // prompt, when target and count have changed, and 11 just before the third prompt comes due.
    for (int restartAfter : {-1, 1, 3, 5, 11}) {
        SCOPED_TRACE(restartAfter);
        ProgressScene scene;
        for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
            if (i == restartAfter) scene.Restart();
            EXPECT_EQ(scene.data->CheckAutoShowRate(), expected[i]) << "return " << i + 1;
        }
        // Each prompt raises the target by one and clears the count: 3, 4, 5, and 6 after the
        // third prompt on return 12.
        EXPECT_EQ(scene.data->Get_TargetShowRate(), 6);
        EXPECT_EQ(scene.data->Get_CountShowRate(), 0);
    }
}

// Stars count only as an improvement on the level's best, while the payout is booked whatever the
// stars. With best 1 and 2 stars earned, the total goes from 4 + 1 = 5 to 6; with best 3 it stays
// at 7.
TEST(DATA, FinishedRunBooksDiamondsAndOnlyBetterStars) {
    struct Case {
        int32_t bestBefore;
        int payout;
        int stars;
        int32_t bestAfter;
        int32_t totalAfter;  // 4 stars come from other levels
    };
    for (Case c : {Case{3, 12, 2, 3, 7}, Case{1, 12, 2, 2, 6}, Case{2, 12, 2, 2, 6}, Case{0, 0, 3, 3, 7},
                   Case{0, 30, 0, 0, 4}}) {
        SCOPED_TRACE(testing::Message() << "best " << c.bestBefore << ", stars " << c.stars);
        ProgressScene scene;
        ProgressScene::Store().SetInt("KEY_LEVEL_STAR5", c.bestBefore);
        // The total has to include the level's own best, because a better run adds only the
        // difference to it.
        ProgressScene::Store().SetInt("KEY_STAR", 4 + c.bestBefore);
        ProgressScene::Store().SetInt("KEY_DIAMOND", 40);

        scene.data->SetDataEndGame(5, c.payout, c.stars);
        EXPECT_EQ(scene.diamondEnd->text(), "40");  // the balance before the payout, even for 0
        EXPECT_EQ(scene.Balance(), 40 + c.payout);
        EXPECT_EQ(scene.data->Get_Level_Star(5), c.bestAfter);
        EXPECT_EQ(ProgressScene::Store().GetInt("KEY_STAR"), c.totalAfter);
        EXPECT_EQ(scene.data->Get_Level_Star(4), 0);

        // The results panel then counts its label up to the booked balance.
        scene.data->UpDiamondEnd(0);
        // UpDiamondEnd gets 0 because SetDataEndGame has already booked the payout; passing it
        // again would pay twice. The wait outlasts the count-up, so the text is final when
        // compared.
        zuv::Headless::RunSeconds(0.3);
        EXPECT_EQ(scene.diamondEnd->text(), std::to_string(40 + c.payout));
    }
}

// A balance equal to the price is enough, one diamond less is refused and leaves the balance
// alone, and a price of 0 can be paid from an empty balance.
TEST(DATA, PayingForALevelNeedsTheWholePrice) {
    struct Case {
        int32_t balance;
        int price;
        bool paid;
        int32_t left;
    };
    for (Case c :
         {Case{100, 100, true, 0}, Case{99, 100, false, 99}, Case{101, 100, true, 1}, Case{0, 0, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.balance << " for " << c.price);
        ProgressScene scene;
        ProgressScene::Store().SetInt("KEY_DIAMOND", c.balance);
        // Fills the label first, so that a refused purchase also has a number to show: 99 instead
        // of the initial "-".
        scene.data->GetDiamondMenu();
        EXPECT_EQ(scene.data->isCheckDiamondLevel(c.price), c.paid);
        EXPECT_EQ(scene.Balance(), c.left);
        zuv::Headless::RunSeconds(0.3);
        EXPECT_EQ(scene.diamondMenu->text(), std::to_string(c.left));
    }
}

TEST(DATA, DiamondLabelsCountToTheExactNewBalance) {
    // Member pointers let one table drive the three count-up methods, each paired with the label
    // it must change.
    struct Case {
        void (DATA::*up)(int);
        zuv::Text* ProgressScene::*label;
        int32_t before;
        int plus;
        int32_t after;
    };
    const Case cases[] = {
        {&DATA::UpDiamondMenu, &ProgressScene::diamondMenu, 7, 20, 27},
        {&DATA::UpDiamondWin, &ProgressScene::diamondWin, 980, 50, 1030},
        {&DATA::UpDiamondEnd, &ProgressScene::diamondEnd, 1234, 0, 1234},
        // Money never wraps around: a payout past the top stops there.
        {&DATA::UpDiamondMenu, &ProgressScene::diamondMenu, INT32_MAX - 10, 20, INT32_MAX},
        {&DATA::UpDiamondWin, &ProgressScene::diamondWin, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " + " << c.plus);
        ProgressScene scene;
        ProgressScene::Store().SetInt("KEY_DIAMOND", c.before);
        // Looked up per scene, since each ProgressScene creates its own labels.
        zuv::Text* label = scene.*c.label;
        (scene.data->*c.up)(c.plus);
        EXPECT_EQ(scene.Balance(), c.after);  // booked at once
        // After one frame the label must still be counting, even when nothing is added, as in 1234
        // + 0. A quarter of a second later the tween must be over.
        zuv::Headless::Frame();
        EXPECT_TRUE(zuv::Tween::IsTweening(label));
        zuv::Headless::RunSeconds(0.25);
        EXPECT_FALSE(zuv::Tween::IsTweening(label));
        EXPECT_EQ(label->text(), std::to_string(c.after));
    }
}

// Only 5 diamonds fit below the limit, so a payout of 40 is cut short, yet the stars of the same
// run are still saved.
TEST(DATA, RunPayoutStopsAtTheTopOfTheBalance) {
    ProgressScene scene;
    ProgressScene::Store().SetInt("KEY_DIAMOND", INT32_MAX - 5);
    scene.data->SetDataEndGame(1, 40, 3);
    EXPECT_EQ(scene.Balance(), INT32_MAX);
    EXPECT_EQ(scene.data->Get_Level_Star(1), 3);
}

// Two runs add up to 35 + 10 = 45 diamonds and 2 + 1 = 3 stars. GetDiamondMenu fills the star
// label along with the diamond label.
TEST(DATA, WinAndMenuTotalsShowThePlainBalance) {
    ProgressScene scene;
    scene.data->SetDataEndGame(2, 35, 2);
    scene.data->SetDataEndGame(3, 10, 1);
    scene.data->GetDiamondMenu();
    scene.data->GetDiamondWin();
    scene.data->GetDiamondEnd();
    EXPECT_EQ(scene.starMenu->text(), "3");
    EXPECT_EQ(scene.diamondMenu->text(), "45");
    EXPECT_EQ(scene.diamondWin->text(), "45");
    EXPECT_EQ(scene.diamondEnd->text(), "45");
}

TEST(DATA, LevelsAndSkinsAreStoredUnderTheirIds) {
    ProgressScene scene;
    DATA& data = *scene.data;
    data.Set_Level(12);
    data.Set_Level_Selected(12);
    data.Set_Item(4);
    data.Set_Item_Selected(4);
    data.Set_TargetShowRate(8);
    // With an argument this call stores the count, despite its name; KEY_COUNTSHOWRATE is checked
    // for the 5 below.
    data.Get_CountShowRate(5);
    // Keys are a fixed prefix followed by the id. KEY_LEVEL1 shows that selecting level 12 leaves
    // the default unlock in place, and KEY_LEVEL_STAR12 that unlocking earns no stars.
    for (StoredValue v : {StoredValue{"KEY_LEVEL12", 1},
                          {"KEY_LEVEL_SELECTED", 12},
                          {"KEY_ITEM4", 1},
                          {"KEY_ITEM_SELECTED", 4},
                          {"KEY_TARGETSHOWRATE", 8},
                          {"KEY_COUNTSHOWRATE", 5},
                          {"KEY_LEVEL1", 1},
                          {"KEY_LEVEL_STAR12", 0}})
        EXPECT_EQ(ProgressScene::Store().GetInt(v.key), v.value) << v.key;
    EXPECT_EQ(data.Get_Level("12"), 1);
    EXPECT_EQ(data.Get_Item(4), 1);
}

TEST(DATA, DeveloperResetLastsUntilTheNextStart) {
    ProgressScene scene;
    // Gives level 1 a lower result and some diamonds first, so the checks show that TEST replaces
    // values: the balance becomes 3000, not 3100.
    scene.data->SetDataEndGame(1, 100, 2);
    (scene.data->TEST)();
    DATA& data = *scene.data;
    // Both ends of the filled range and two ids inside it; 301 below is the first id past the end.
    for (int id : {1, 2, 150, 300}) {
        EXPECT_EQ(data.Get_Level(std::to_string(id)), 1) << id;
        EXPECT_EQ(data.Get_Level_Star(id), 3) << id;
    }
    EXPECT_EQ(data.Get_Level("301"), 0);
    EXPECT_EQ(data.Get_Level_Star(301), 0);
    EXPECT_EQ(scene.Balance(), 3000);
    EXPECT_EQ(data.Get_TargetShowRate(), 1);
    EXPECT_EQ(data.Get_Item(0), 1);
    data.GetDiamondMenu();
    // The star total is a value of its own, not a sum over the levels: it reads 0 while the levels
    // checked above hold 3 stars each.
    EXPECT_EQ(scene.starMenu->text(), "0");

    scene.Restart();
    ExpectFreshInstall(scene);
    EXPECT_EQ(scene.data->Get_Level_Star(1), 0);
}
