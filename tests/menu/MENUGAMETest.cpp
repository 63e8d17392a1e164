// The menu screen: the level list as the store and the catalogue make it, the overlay, the tabs,
// the way into a level and back, the rate prompt and the not-enough-diamonds popup.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "menu/MenuFixture.h"
#include "platform/io/Links.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "play/PlayerController.h"

using namespace zuv;
using menu_test::Catalogue;
using menu_test::MenuFixture;

namespace {

// Drives the menu through presses and simulated time, and compares what a player would see with
// what the store holds. Each test begins on a menu of twelve levels with the overlay already faded
// out; those that need another catalogue or the overlay still up call Start again, with buildList
// false when they run LoadDataLevel themselves. A star or lock key written straight to the store
// shows only once entries are filled or refreshed again. Animations advance only while frames run,
// so the checks are spaced by RunSeconds, and ClearEvents marks where the sound and panel lists
// begin. Shown counts a destroyed object as not shown.
bool Shown(const ObjectRef<GameObject>& o) { return o && o->activeInHierarchy(); }

// [SECTION] The list

TEST_F(MenuFixture, ListHoldsOneEntryPerRecordInCatalogueOrderWithTheFreshInstallLocks) {
    ASSERT_EQ(menu().entries().size(), 12u);
    Transform& content = *menu().ContentLevel;
    ASSERT_EQ(content.childCount(), 13);  // and the heading of the player's own songs, last
    EXPECT_EQ(content.GetChild(12)->gameObject()->name(), "MySongs");
    for (int id = 1; id <= 12; ++id) {
        SCOPED_TRACE("level " + std::to_string(id));
        InfoLevel& e = entry(id);
        EXPECT_EQ(content.GetChild(id - 1)->gameObject(), e.gameObject()) << "entries follow the catalogue";
        EXPECT_EQ(e.gameObject()->name(), "Level_" + std::to_string(id));
        EXPECT_EQ(e.idLevel, id);
        EXPECT_EQ(e.NAMESONG->text(), "Song " + std::to_string(id));
        EXPECT_EQ(e.SINGER->text(), "Singer " + std::to_string(id));
        EXPECT_EQ(e.ID->text(), std::to_string(id));
        EXPECT_EQ(e.HEADLEVEL->sprite, "menu_cover_" + std::to_string(id));
        // The hot ids are 3, 6, 9 and 12. Level 3 is open and the others are locked, so both
        // states are covered.
        EXPECT_EQ(e.HOT->activeSelf(), id % 3 == 0) << "the hot mark shows locked or not";
        EXPECT_FLOAT_EQ(e.transform().localPosition().z, 0);
        bool open = id <= 3;  // a fresh install opens the first three
        EXPECT_EQ(e.isUnlock, open);
        // A locked entry keeps its play button but hides it, while an open entry loses its unlock
        // buttons for good, hence the different checks.
        EXPECT_EQ(Shown(e.BUTTONPLAY), open);
        EXPECT_EQ(e.BESTSTAR->gameObject()->activeSelf(), open);
        EXPECT_EQ(bool(e.BUTTONDIAMOND), !open) << "an open level's unlock buttons are destroyed";
        EXPECT_EQ(bool(e.BUTTONADS), !open);
        if (open) { EXPECT_EQ(e.BESTSTAR->sprite, "menu_stars_0"); }
        // The fixture prices levels from 4 on at 100 times the id, so the locked entries show 400
        // to 1200.
        if (!open) { EXPECT_EQ(e.PRICE->text(), std::to_string(100 * id)); }
    }
    EXPECT_FALSE(menu().EmptyList->activeSelf());
}

TEST_F(MenuFixture, EntriesShowTheStoredBestStarsAndOnlyAStoredOneUnlocks) {
    store().SetInt("KEY_LEVEL_STAR1", 1);
    store().SetInt("KEY_LEVEL_STAR2", 3);
    store().SetInt("KEY_LEVEL_STAR3", 7);  // out of range: the nearest picture, no crash
    // Level 5 is not among the three that a fresh install opens, so only this key can open it.
    store().SetInt("KEY_LEVEL5", 1);
    store().SetInt("KEY_LEVEL_STAR5", 2);
    store().SetInt("KEY_LEVEL6", 2);       // anything but 1 is locked
    store().SetInt("KEY_LEVEL_STAR6", 3);  // and a locked level shows no stars
    // The list was already filled in SetUp; the keys written above are read only when it is built
    // again.
    Start();
    struct Case {
        int id;
        bool open;
        const char* stars;
    };
    for (const Case& c : {Case{1, true, "menu_stars_1"}, Case{2, true, "menu_stars_3"}, Case{3, true, "menu_stars_3"},
                          Case{4, false, ""}, Case{5, true, "menu_stars_2"}, Case{6, false, ""}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(entry(c.id).isUnlock, c.open);
        EXPECT_EQ(entry(c.id).BESTSTAR->gameObject()->activeSelf(), c.open);
        if (c.open) { EXPECT_EQ(entry(c.id).BESTSTAR->sprite, c.stars); }
    }
}

TEST_F(MenuFixture, CoversAreHandedOutInTurnAndRepeat) {
    // The list is left unbuilt so that the covers can be swapped before LoadDataLevel hands them
    // out.
    Start(Catalogue(7), false);
    menu().lstAvatar = {"a", "b", "c"};
    menu().LoadDataLevel();
    std::vector<std::string> covers;
    for (const auto& e : menu().entries()) covers.push_back(e->HEADLEVEL->sprite);
    // The cover index wraps at the list's length: with three covers, entries 4 and 7 get "a"
    // again.
    EXPECT_EQ(covers, (std::vector<std::string>{"a", "b", "c", "a", "b", "c", "a"}));
}

TEST_F(MenuFixture, AnEmptyOrBrokenCatalogueSaysSoOnTheLevelTab) {
    // In turn: no text, malformed JSON, an empty level array, a missing "Level" key and a "Level"
    // that is not an array. Each must end in the same empty list, not in a menu that fails to
    // open.
    for (const char* catalogue : {"", "{not json", R"({"Level": []})", R"({"Songs": [1]})", R"({"Level": 5})"}) {
        SCOPED_TRACE(catalogue);
        Start(catalogue);
        EXPECT_TRUE(menu().entries().empty());
        EXPECT_TRUE(menu().EmptyList->activeInHierarchy());
        EXPECT_FALSE(menu().Loading->gameObject()->activeSelf()) << "the menu opens all the same";
        EXPECT_TRUE(log.Heard("Level catalogue")) << "the store logs why";
        // The other tabs still work.
        EXPECT_TRUE(Press("TabBar/ButtonShop"));
        EXPECT_EQ(menu().idMenu, 1);
    }
}

// [SECTION] The overlay

TEST_F(MenuFixture, TheOverlayFadesOutOverHalfASecondThenTheMenuIsReady) {
    // Without the list build the overlay stays up, so the fade can be watched from its first
    // frame.
    Start(Catalogue(12), false);
    Image& loading = *menu().Loading;
    EXPECT_TRUE(loading.gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(loading.color.a, 1) << "opaque until the list is built";
    menu().LoadDataLevel();
    EXPECT_TRUE(MUSIC::instance->isWaveMusic);
    RunSeconds(0.25);
    // Half of the half-second fade has passed. The wide tolerance accepts any alpha from 0.2 to
    // 0.8, so the test does not depend on the exact curve.
    EXPECT_NEAR(menu().txtLoading->color.a, 0.5f, 0.3f);
    EXPECT_TRUE(loading.gameObject()->activeSelf());
    EXPECT_EQ(Count("ready"), 0);
    // Brings the total to 0.55 s, just past the end of the fade. The ready event belongs to that
    // end, which is why it was counted as 0 above and must be 1 below.
    RunSeconds(0.3);
    EXPECT_FALSE(loading.gameObject()->activeSelf());
    for (float a : {loading.color.a, menu().Headphone->color.a, menu().txtUserHeadphone->color.a,
                    menu().txtLoading->color.a})
        EXPECT_FLOAT_EQ(a, 0);
    ASSERT_EQ(Count("ready"), 1);
    for (const auto& e : events)
        if (e["ev"] == "ready") { EXPECT_EQ(e["screen"], "menu"); }
}

TEST_F(MenuFixture, TheOverlayTakesThePressesWhileItCoversTheMenu) {
    Start(Catalogue(12), false);
    menu().LoadDataLevel();
    // One frame gives the button a place in the layout while the fade has barely begun.
    Headless::Frame();
    Vector2 c;
    ASSERT_TRUE(CenterOf(entry(1).BUTTONPLAY.get(), c));
    // The tap goes to a point, not to an object, so whatever lies on top there receives it. The
    // later press on the same button shows that the overlay was what stopped this one.
    Headless::Tap(c);
    Headless::Frames(2);
    EXPECT_TRUE(Sounds().empty()) << "a press during the fade reaches nothing";
    RunSeconds(0.6);
    EXPECT_TRUE(Press(entry(1).BUTTONPLAY.get()));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_Play"});
}

// [SECTION] Tabs

TEST_F(MenuFixture, TabsSwitchPanelsIconsAndBackgrounds) {
    const std::vector<std::string> buttons = {"TabBar/ButtonLevel", "TabBar/ButtonShop", "TabBar/ButtonSetting"};
    // Checks all three tabs, not just the selected one, so a panel, highlight or icon left over
    // from the previous tab is caught as well.
    auto check = [&](int selected) {
        for (int t = 0; t < 3; ++t) {
            SCOPED_TRACE("tab " + std::to_string(t));
            EXPECT_EQ(menu().lstMenu[t]->activeSelf(), t == selected);
            EXPECT_FLOAT_EQ(menu().lstImgButtonMenu[t]->color.a, t == selected ? 1.0f : 0.0f);
            EXPECT_EQ(menu().lstIconButtonMenu[t]->sprite,
                      t == selected ? menu().lstIconEnable[t] : menu().lstIconDisable[t]);
        }
    };
    check(0);
    ClearEvents();
    for (int t : {1, 2, 0, 2}) {
        ASSERT_TRUE(Press(buttons[t]));
        Headless::Frame();  // the zero-length fades land
        EXPECT_EQ(menu().idMenu, t);
        check(t);
    }
    // Four switches give eight events, and in each pair the old panel closes before the new one
    // opens. From the level tab to the shop, for example, that is "LEVEL-" and then "SHOP+".
    EXPECT_EQ(Panels(), (std::vector<std::string>{"LEVEL-", "SHOP+", "SHOP-", "SETTING+", "SETTING-", "LEVEL+",
                                                  "LEVEL-", "SETTING+"}));
    // The selected tab again: its click, nothing else.
    ClearEvents();
    ASSERT_TRUE(Press(buttons[2]));
    check(2);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_MainClick"});
    EXPECT_TRUE(Panels().empty());
}

TEST_F(MenuFixture, TheShopAndSettingsTabsHaveATitleAndAnEmptyContentArea) {
    for (int tab : {scene::kTabShop, scene::kTabSetting}) {
        GameObject* content = scene::TabContent(screen, tab);
        ASSERT_NE(content, nullptr);
        // The area must hang directly under its tab's panel, so that it is shown and hidden with
        // it.
        EXPECT_EQ(content->transform().parent(), &menu().lstMenu[tab]->transform());
        EXPECT_EQ(content->transform().childCount(), 0);
        EXPECT_FALSE(menu().lstMenu[tab]->Find("Title")->GetComponent<Text>()->text().empty());
    }
}

TEST_F(MenuFixture, TabsKeepTheListsScrollPosition) {
    auto* list = menu().ContentLevel->gameObject()->GetComponent<ScrollList>();
    // The scroll range depends on the laid-out height of the entries, so a frame runs before it is
    // read.
    Headless::Frame();
    ASSERT_GT(list->maxScroll(), 300) << "twelve entries are more than a screen";
    list->SetScroll(420);
    ASSERT_TRUE(Press("TabBar/ButtonShop"));
    ASSERT_TRUE(Press("TabBar/ButtonLevel"));
    // Gives the list a frame to lay itself out again after being hidden; the position must survive
    // that too.
    Headless::Frame();
    EXPECT_FLOAT_EQ(list->scrollPosition(), 420);
}

// [SECTION] Into a level and back

TEST_F(MenuFixture, PlayFadesTheOverlayInThenHandsOverToTheGameplayScreen) {
    ASSERT_TRUE(Press(entry(2).BUTTONPLAY.get()));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_Play"});
    EXPECT_EQ(menu().LevelPlaying.get(), &entry(2));
    EXPECT_TRUE(menu().Loading->gameObject()->activeSelf());
    // Still inside the half-second fade. The 0.15 s below carries the time past it, so the two
    // groups of checks stand on either side of the handover.
    RunSeconds(0.4);
    EXPECT_FALSE(gameplay().gameObject()->activeSelf()) << "not before the overlay is opaque";
    EXPECT_TRUE(screen.root->activeSelf());
    EXPECT_TRUE(MUSIC::instance->isWaveMusic);
    RunSeconds(0.15);
    EXPECT_FLOAT_EQ(menu().txtLoading->color.a, 1);
    EXPECT_TRUE(gameplay().gameObject()->activeSelf());
    EXPECT_FALSE(screen.root->activeSelf());
    // The flag goes off together with the menu; it is what tells that the menu's music display is
    // in use.
    EXPECT_FALSE(MUSIC::instance->isWaveMusic);
    // The level is built and the ball armed on it, with level 2's song current.
    for (int i = 0; i < 1200 && !world.ball->isStartGame; ++i) Headless::Frame();
    EXPECT_TRUE(world.ball->isStartGame);
    EXPECT_EQ(gameplay().idLevel, 2);
    ASSERT_TRUE(MUSIC::instance->SongPlay);
    EXPECT_EQ(MUSIC::instance->SongPlay->Name(), "song_2.ogg");
    EXPECT_EQ(store().GetInt("KEY_LEVEL_SELECTED"), 2);
}

TEST_F(MenuFixture, HomeAfterARunRefreshesThePlayedEntryAndTheTotals) {
    ASSERT_TRUE(Press(entry(1).BUTTONPLAY.get()));
    for (int i = 0; i < 1200 && !world.ball->isStartGame; ++i) Headless::Frame();
    ASSERT_TRUE(world.ball->isStartGame);
    // The results panel books a run: level 1 to two stars; level 2's best changes behind the menu's back.
    data().SetDataEndGame(1, 30, 2);
    // Written directly, past the results code, so that a refresh of the whole list would show
    // three stars on level 2 and fail the check below.
    store().SetInt("KEY_LEVEL_STAR2", 3);
    ClearEvents();
    gameplay().ButtonHome();
    // Long enough for the screens to have changed places but not for the overlay to have gone, so
    // no ready event may have been sent yet.
    RunSeconds(0.35);
    EXPECT_TRUE(screen.root->activeSelf());
    EXPECT_FALSE(gameplay().gameObject()->activeSelf());
    EXPECT_EQ(entry(1).BESTSTAR->sprite, "menu_stars_2");
    EXPECT_EQ(entry(2).BESTSTAR->sprite, "menu_stars_0") << "only the played entry is refreshed";
    // Level 2's key now holds 3, yet the total is the 2 stars booked for level 1, so it is not
    // summed anew from the level keys.
    EXPECT_EQ(data().txtStarMenu->text(), "2");
    EXPECT_EQ(data().txtDiamondMenu->text(), "30");
    EXPECT_TRUE(MUSIC::instance->auSource->IsPlaying()) << "the preview of the song just played";
    EXPECT_TRUE(MUSIC::instance->isWaveMusic);
    EXPECT_EQ(Count("ready"), 0);
    RunSeconds(0.5);
    EXPECT_FALSE(menu().Loading->gameObject()->activeSelf());
    EXPECT_EQ(Count("ready"), 1);
    EXPECT_EQ(store().GetInt("KEY_COUNTSHOWRATE"), 1) << "the return was counted";
}

TEST_F(MenuFixture, BackAfterAFailedDownloadKeepsTheMusicAndFadesTheOverlayOut) {
    // Must come after SetUp, because Start copies missing archives back into the cache. With the
    // file gone the level has to download it, and the fixture's address has no listener.
    std::filesystem::remove(dir.File("data/song_3"));  // never downloaded, and no server answers
    // Taken before the press, so that the song after the return can be compared with the one the
    // menu was playing.
    auto preview = MUSIC::instance->SongPlay;
    ASSERT_TRUE(Press(entry(3).BUTTONPLAY.get()));
    GameObject* error = gameplay().gameObject()->Find("ErrorNetwork");
    ASSERT_NE(error, nullptr);
    // The download takes an unknown number of frames to fail, so the loop waits for the panel
    // itself, with a limit.
    for (int i = 0; i < 1200 && !error->activeInHierarchy(); ++i) Headless::Frame();
    ASSERT_TRUE(error->activeInHierarchy()) << "the download error panel";
    // Drops the ready event of the menu's first opening; the count of 1 below is then the return's
    // alone.
    ClearEvents();
    ASSERT_TRUE(Press(error->Find("ButtonHome")));
    // Checked without running any more time: this way back changes screens at once, and only the
    // overlay's fade-out takes time.
    EXPECT_TRUE(screen.root->activeSelf());
    EXPECT_FALSE(gameplay().gameObject()->activeSelf());
    EXPECT_TRUE(MUSIC::instance->isWaveMusic);
    EXPECT_EQ(MUSIC::instance->SongPlay, preview) << "the menu music is not changed on this way back";
    RunSeconds(0.55);
    EXPECT_FALSE(menu().Loading->gameObject()->activeSelf());
    EXPECT_EQ(Count("ready"), 1);
    EXPECT_EQ(store().GetInt("KEY_COUNTSHOWRATE"), 1) << "the return was counted";
}

TEST_F(MenuFixture, TheSpectrumBarsFollowThePreviewAndHoldStillDuringARun) {
    auto& bars = MUSIC::instance->visualizerObjects;
    ASSERT_EQ(bars.size(), 64u);
    EXPECT_TRUE(bars.front()->transform().parent()->gameObject()->transform().parent() == &screen.root->transform())
        << "the bars are part of the menu screen";
    // Takes a copy of the bar heights, so that two moments can be compared later.
    auto heights = [&] {
        std::vector<float> h;
        for (const auto& bar : bars) h.push_back(bar->GetComponent<RectTransform>()->size.y);
        return h;
    };
    RunSeconds(4);  // the preview has faded in
    int raised = 0;
    // A bar counts as raised when it stands more than 1 above the resting height, which keeps tiny
    // movements out. More than 8 of the 64 must be up.
    for (float h : heights()) raised += h > MUSIC::instance->minHeight + 1;
    EXPECT_GT(raised, 8);
    ASSERT_TRUE(Press(entry(1).BUTTONPLAY.get()));
    // Past the fade into the level, when the menu has handed over and the bars should have
    // stopped.
    RunSeconds(0.6);
    std::vector<float> frozen = heights();
    RunSeconds(1);
    // Exact equality is right here: bars that nobody updates keep the very same values for the
    // whole second.
    EXPECT_EQ(heights(), frozen);
}

// [SECTION] Rate prompt

TEST_F(MenuFixture, TheRatePromptOpensOnTheReturnsTheStoreCountsAcrossRestarts) {
    // Returns home, with restarts of the app between some of them: due on the 3rd, then 4 later,
    // then 5 later, whichever way the player came back.
    const std::vector<bool> restartBefore = {false, false, true, false, false, true, false, false,
                                             true,  false, false, false};
    std::vector<int> opened;
    for (size_t r = 0; r < restartBefore.size(); ++r) {
        // The store file outlives Start, so the count of returns goes on. A count kept only in
        // memory would begin again here and shift the days on which the prompt opens.
        if (restartBefore[r]) Start();
        // Alternates the two ways home, so both must add to the same count.
        if (r % 2)
            menu().ABBackHome();
        else
            menu().EndGameBackHome();
        RunSeconds(0.6);  // the prompt opens under the overlay's fade; the menu takes presses after it
        if (menu().RATE->activeSelf()) {
            // r starts at 0, so the return is numbered r + 1.
            opened.push_back(static_cast<int>(r) + 1);
            EXPECT_FLOAT_EQ(menu().RateMove->position().y, 0);
            // The prompt has to be closed, or it would still be active on the next return and be
            // counted again.
            ASSERT_TRUE(Press("RATE/RateMove/Button_RateLater"));
            RunSeconds(0.3);
            EXPECT_FALSE(menu().RATE->activeSelf());
        }
    }
    // The gaps grow by one: 3, then 3 + 4 = 7, then 7 + 5 = 12, which is the last return of the
    // list.
    EXPECT_EQ(opened, (std::vector<int>{3, 7, 12}));
}

TEST_F(MenuFixture, TheRatePromptSlidesInAndOut) {
    Transform& body = *menu().RateMove;
    EXPECT_FLOAT_EQ(body.position().y, 900) << "resting above the screen";
    ClearEvents();
    ASSERT_TRUE(Press("Header/Button_ShowRate"));
    EXPECT_TRUE(menu().RATE->activeSelf());
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_Click"});
    EXPECT_EQ(Panels(), std::vector<std::string>{"RATE+"});
    // At 0.1 s the body must be between its resting place at 900 and its goal at 0, which proves a
    // slide and not a jump; 0.2 s later it must have arrived.
    RunSeconds(0.1);
    float midway = body.position().y;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 900);
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(body.position().y, 0);

    // Later: slides out first, then goes.
    ASSERT_TRUE(Press("RATE/RateMove/Button_RateLater"));
    // The prompt must stay active while it slides out; switched off at the press, the movement
    // would never be seen.
    RunSeconds(0.12);
    EXPECT_TRUE(menu().RATE->activeSelf());
    EXPECT_GT(body.position().y, 0);
    RunSeconds(0.2);
    EXPECT_FALSE(menu().RATE->activeSelf());
    EXPECT_FLOAT_EQ(body.position().y, 900);

    // Now: gone at once, with the store page opened.
    Links::SetHeadless(true);
    // The list of opened links may already hold some from before, so the test compares with this
    // count instead of expecting a single link.
    size_t links = Links::Opened().size();
    ASSERT_TRUE(Press("Header/Button_ShowRate"));
    RunSeconds(0.3);
    ClearEvents();
    ASSERT_TRUE(Press("RATE/RateMove/Button_RateNow"));
    EXPECT_FALSE(menu().RATE->activeSelf());
    // The body is back at its resting place although no slide was run, so the next opening can
    // start from 900 again.
    EXPECT_FLOAT_EQ(body.position().y, 900);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Sound_Click", "Sound_Click"})) << "ours and the link's";
    ASSERT_EQ(Links::Opened().size(), links + 1);
    EXPECT_NE(Links::Opened().back().find("com.tarven.zuvstepper"), std::string::npos) << "the game's store page";
    // Opened again, it slides in from its resting place once more.
    ASSERT_TRUE(Press("Header/Button_ShowRate"));
    RunSeconds(0.1);
    EXPECT_GT(body.position().y, 0);
}

// [SECTION] Not-enough-diamonds popup and free diamonds

TEST_F(MenuFixture, TheNotEnoughDiamondsPopupSlidesInAndOut) {
    Transform& body = *menu().NoDiamondMove;
    EXPECT_FLOAT_EQ(body.localPosition().y, 1480);
    menu().ShowNotDiamond();
    EXPECT_TRUE(menu().NotDiamondObj->activeSelf());
    RunSeconds(0.1);
    EXPECT_GT(body.localPosition().y, 0);
    EXPECT_LT(body.localPosition().y, 1480);
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(body.localPosition().y, 0);
    ClearEvents();
    ASSERT_TRUE(Press("NotDiamondObj/NoDiamondMove/ButtonXNotDiamond"));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_Click"});
    // Shorter than the slide out, so the popup is still active; the next 0.2 s finish it and put
    // the body back at 1480.
    RunSeconds(0.12);
    EXPECT_TRUE(menu().NotDiamondObj->activeSelf());
    RunSeconds(0.2);
    EXPECT_FALSE(menu().NotDiamondObj->activeSelf());
    EXPECT_FLOAT_EQ(body.localPosition().y, 1480);
    // The opening came before ClearEvents, so only the closing is listed, and just once.
    EXPECT_EQ(Panels(), std::vector<std::string>{"NotDiamondObj-"});
}

TEST_F(MenuFixture, AdvertisementRewardsPayTwentyAndOnlyThePopupsOneCloses) {
    menu().ShowNotDiamond();
    RunSeconds(0.3);
    ClearEvents();
    // Called directly, as a finished advertisement would, since no ad manager is set up here. The
    // open popup serves to show that this reward leaves it alone.
    menu().AdsDone_DiamondMenu();  // the menu's own button: pays, closes nothing
    RunSeconds(0.3);
    EXPECT_EQ(Balance(), 20);
    EXPECT_EQ(data().txtDiamondMenu->text(), "20");
    EXPECT_TRUE(menu().NotDiamondObj->activeSelf());
    menu().AdsDone_DiamondMenu_Not();
    // A single frame is too short for a slide, so a popup gone by now was closed without one.
    Headless::Frame();
    EXPECT_FALSE(menu().NotDiamondObj->activeSelf()) << "closed at once";
    EXPECT_FLOAT_EQ(menu().NoDiamondMove->localPosition().y, 1480);
    RunSeconds(0.3);
    // Two rewards of 20 on an empty balance make 40.
    EXPECT_EQ(Balance(), 40);
    EXPECT_EQ(data().txtDiamondMenu->text(), "40");
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Sound_RewardDiamond", "Sound_RewardDiamond"}));
}

TEST_F(MenuFixture, WithoutAnAdManagerTheAdButtonsClickAndPayNothing) {
    menu().ShowNotDiamond();
    RunSeconds(0.3);
    ClearEvents();
    ASSERT_TRUE(Press("NotDiamondObj/NoDiamondMove/ButtonAds_DiamondMenu_Not"));
    // Without a reward there is nothing to close the popup; it takes the press on its X below.
    EXPECT_TRUE(menu().NotDiamondObj->activeSelf());
    ASSERT_TRUE(Press("NotDiamondObj/NoDiamondMove/ButtonXNotDiamond"));
    RunSeconds(0.3);
    ASSERT_TRUE(Press("Header/ButtonAds_DiamondMenu"));
    RunSeconds(0.3);
    EXPECT_EQ(Balance(), 0);
    EXPECT_EQ(data().txtDiamondMenu->text(), "0");
    // One click each for the popup's advertisement button, its X and the header's button, and no
    // reward sound among them.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Sound_Click", "Sound_Click", "Sound_Click"}));
}

}  // namespace
