// A level entry: buying with diamonds, the watch-ad path, the star picture after an unlock, and
// the same results by mouse and by touch (play, buy, drag the list without playing).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menu/MenuFixture.h"
#include "platform/input/Input.h"
#include "platform/input/PointerInput.h"
#include "platform/ui/ScrollList.h"
#include "play/PlayerController.h"

using namespace zuv;
using menu_test::MenuFixture;

namespace {

// [SECTION] Buying

TEST_F(MenuFixture, BuyingAtBelowAndAboveThePrice) {
    // The cases sit on both sides of the price of 400: a balance of 400 buys and leaves 0, 399 is
    // refused and stays 399, 401 buys and leaves 1.
    struct Case {
        int32_t balance;
        bool bought;
        int32_t left;
    };
    // Level 4 costs 400.
    for (const Case& c : {Case{400, true, 0}, Case{399, false, 399}, Case{401, true, 1}}) {
        SCOPED_TRACE(c.balance);
        store().DeleteAll();  // a fresh install each time
        // Start fills the list from the emptied store. Without both calls, level 4 would still be
        // open from the first case and its diamond button gone. Start also builds new entries, so
        // entry(4) is fetched after it.
        Start();
        SetBalance(c.balance);
        ClearEvents();
        InfoLevel& e = entry(4);
        ASSERT_TRUE(Press(e.BUTTONDIAMOND.get()));
        EXPECT_EQ(Balance(), c.left);
        EXPECT_EQ(store().GetInt("KEY_LEVEL4"), c.bought ? 1 : 0);
        EXPECT_EQ(Sounds(), std::vector<std::string>{c.bought ? "Sound_DiamondBuy" : "Sound_NotDiamond"})
            << "the outcome's sound only, no click";
        EXPECT_EQ(menu().NotDiamondObj->activeSelf(), !c.bought) << "the popup only when short";
        // The stored balance is checked straight after the press, but the label only after 0.3 s,
        // so the shown number may lag behind the store.
        RunSeconds(0.3);
        EXPECT_EQ(data().txtDiamondMenu->text(), std::to_string(c.left));
        if (c.bought) {
            // Bought is started: no press of play.
            EXPECT_EQ(menu().LevelPlaying.get(), &e);
            EXPECT_EQ(store().GetInt("KEY_LEVEL_SELECTED"), 4);
            // The reference itself reads false once its object is destroyed, so it is tested and
            // not dereferenced.
            EXPECT_FALSE(e.BUTTONDIAMOND) << "destroyed, not hidden";
            EXPECT_FALSE(e.BUTTONADS);
            EXPECT_TRUE(e.BUTTONPLAY->activeSelf());
            EXPECT_TRUE(e.BESTSTAR->gameObject()->activeSelf());
            // Together with the 0.3 s above this makes 0.6 s since the purchase, past the
            // half-second overlay fade that comes before the gameplay screen.
            RunSeconds(0.3);
            EXPECT_TRUE(gameplay().gameObject()->activeSelf());
            EXPECT_FALSE(screen.root->activeSelf());
        } else {
            EXPECT_FALSE(menu().LevelPlaying);
            EXPECT_TRUE(e.BUTTONDIAMOND->activeInHierarchy());
            EXPECT_FALSE(e.BUTTONPLAY->activeSelf());
            EXPECT_FALSE(gameplay().gameObject()->activeSelf());
        }
    }
}

TEST_F(MenuFixture, ABoughtLevelStaysOpenAfterARestart) {
    SetBalance(1000);
    ASSERT_TRUE(Press(entry(5).BUTTONDIAMOND.get()));
    // A second Start on the same store file is the restart. The entries are built anew, so
    // entry(5) is looked up again, and 1000 - 500 leaves 500.
    Start();
    EXPECT_TRUE(entry(5).isUnlock);
    EXPECT_EQ(Balance(), 500);
    EXPECT_EQ(data().txtDiamondMenu->text(), "500");
}

TEST_F(MenuFixture, AfterAnUnlockTheStarsStayTheTemplatesUntilTheWayBack) {
    SetBalance(400);
    // Written after the list was filled, so the entry has not read it. The unlock must not read it
    // either, and the two stars appear only on the way home.
    store().SetInt("KEY_LEVEL_STAR4", 2);  // say, from an earlier install's run
    InfoLevel& e = entry(4);
    ASSERT_TRUE(Press(e.BUTTONDIAMOND.get()));
    EXPECT_EQ(e.BESTSTAR->sprite, "menu_stars_0") << "the template's picture";
    // The wait is bounded, so a level that never arms the ball fails at the assertion below
    // instead of hanging the run.
    for (int i = 0; i < 1200 && !world.ball->isStartGame; ++i) Headless::Frame();
    ASSERT_TRUE(world.ball->isStartGame);
    gameplay().ButtonHome();
    RunSeconds(0.4);
    EXPECT_EQ(e.BESTSTAR->sprite, "menu_stars_2");
}

TEST_F(MenuFixture, TheWatchAdPathWithoutAnAdManagerLeavesTheLevelLocked) {
    ClearEvents();
    InfoLevel& e = entry(5);
    ASSERT_TRUE(Press(e.BUTTONADS.get()));
    // Longer than the half-second fade into a level, so a level started by mistake would already
    // have replaced the menu.
    RunSeconds(0.6);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_Click"});
    EXPECT_EQ(store().GetInt("KEY_LEVEL5"), 0);
    EXPECT_EQ(Balance(), 0);
    EXPECT_TRUE(e.BUTTONADS->activeInHierarchy());
    EXPECT_FALSE(menu().Loading->gameObject()->activeSelf());
    EXPECT_TRUE(screen.root->activeSelf());
}

TEST_F(MenuFixture, UnlockingStartsTheLevelAndStoresIt) {
    InfoLevel& e = entry(7);
    e.UnlockLevel();  // as the ad manager does when reward id 3 is earned
    EXPECT_EQ(store().GetInt("KEY_LEVEL7"), 1);
    EXPECT_EQ(store().GetInt("KEY_LEVEL_SELECTED"), 7);
    EXPECT_EQ(Balance(), 0) << "an advertisement unlock costs nothing";
    RunSeconds(0.55);
    EXPECT_TRUE(gameplay().gameObject()->activeSelf());
    // The flag is set when the list is filled and the unlock writes only the store key, so code
    // that needs the current state right after an unlock cannot rely on it.
    EXPECT_FALSE(e.isUnlock) << "the fill-time flag stays as it was";
}

// [SECTION] Mouse and touch

// Pointer gestures through the window's own translation of mouse and touch events, one step per
// frame. A touch also makes the system send mouse events, which must not count twice.
class Gesture {
public:
    // Each poll opens a new input frame and runs at most one queued step, so press, moves and
    // release fall into separate frames. The hook captures this object, which must therefore stay
    // in place until its destructor runs.
    explicit Gesture(bool touch) : touch(touch) {
        Engine::Get().pollInput = [this] {
            Input::BeginFrame();
            if (next < steps.size()) steps[next++]();
        };
    }
    // Clears the hook so that no later frame calls into a dead object. An earlier hook is not put
    // back, so two gestures must not overlap.
    ~Gesture() { Engine::Get().pollInput = nullptr; }

    // Only queues the step, with the point copied; nothing happens until Run. For a touch, the
    // finger event comes first and the mouse event marked as coming from touch follows in the same
    // frame.
    void Down(Vector2 p) {
        steps.push_back([this, p] {
            if (touch) {
                pointer.FingerDown(7, p);
                pointer.MouseDown(p, true);
            } else {
                pointer.MouseDown(p, false);
            }
        });
    }
    void Move(Vector2 p) {
        steps.push_back([this, p] {
            if (touch) {
                pointer.FingerMove(7, p);
                pointer.MouseMove(p, true);
            } else {
                pointer.MouseMove(p, false);
            }
        });
    }
    void Up(Vector2 p) {
        steps.push_back([this, p] {
            if (touch) {
                pointer.FingerUp(7, p);
                pointer.MouseUp(p, true);
            } else {
                pointer.MouseUp(p, false);
            }
        });
    }
    // Plays one step per frame, for at most 100 frames, then one more frame without a step so that
    // the effects of the release are handled.
    void Run() {
        for (int i = 0; i < 100 && next < steps.size(); ++i) Headless::Frame();
        Headless::Frame();
    }

private:
    bool touch;
    PointerInput pointer;
    std::vector<std::function<void()>> steps;
    // Index of the first step not yet run; equal to steps.size() once the gesture is over.
    size_t next = 0;
};

TEST_F(MenuFixture, MouseAndTouchGiveTheSameResults) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "mouse");
        store().DeleteAll();
        Start();
        SetBalance(450);
        auto* list = menu().ContentLevel->gameObject()->GetComponent<ScrollList>();
        Headless::Frame();
        ClearEvents();

        // A drag that starts on a play button scrolls the list and plays nothing.
        Vector2 play;
        ASSERT_TRUE(CenterOf(entry(1).BUTTONPLAY.get(), play));
        {
            // The inner scope ends the gesture, and with it the input hook, before the checks and
            // frames that follow.
            Gesture g(touch);
            g.Down(play);
            for (int k = 1; k <= 6; ++k) g.Move({play.x, play.y + 50.0f * k});
            g.Up({play.x, play.y + 300});
            g.Run();
        }
        // Six moves of 50 pull the pointer 300 upwards; the bound of 250 leaves room for a part of
        // the pull that does not scroll.
        EXPECT_GT(list->scrollPosition(), 250);
        EXPECT_TRUE(Sounds().empty());
        EXPECT_FALSE(menu().LevelPlaying);

        // Buying the level now in view (level 4, 400 diamonds) starts it.
        list->SetScroll(0);
        // CenterOf reads the last layout, so a frame must run after the scroll or the button's old
        // place would be pressed.
        Headless::Frame();
        Vector2 buy;
        ASSERT_TRUE(CenterOf(entry(4).BUTTONDIAMOND.get(), buy));
        {
            Gesture g(touch);
            g.Down(buy);
            g.Up(buy);
            g.Run();
        }
        EXPECT_EQ(Balance(), 50);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_DiamondBuy"});
        EXPECT_EQ(menu().LevelPlaying.get(), &entry(4));
        RunSeconds(0.6);
        EXPECT_TRUE(gameplay().gameObject()->activeSelf());

        // Home again, then a plain tap on play starts level 1.
        for (int i = 0; i < 1200 && !world.ball->isStartGame; ++i) Headless::Frame();
        gameplay().ButtonHome();
        // Covers the way back and the overlay's fade, during which the overlay would take the tap.
        RunSeconds(1.0);
        ASSERT_TRUE(screen.root->activeSelf());
        Headless::Frame();
        ASSERT_TRUE(CenterOf(entry(1).BUTTONPLAY.get(), play));
        ClearEvents();
        {
            Gesture g(touch);
            g.Down(play);
            g.Move({play.x + 5, play.y + 5});  // a finger's wobble is not a drag
            g.Up({play.x + 5, play.y + 5});
            g.Run();
        }
        EXPECT_EQ(Sounds(), std::vector<std::string>{"Sound_Play"});
        EXPECT_EQ(menu().LevelPlaying.get(), &entry(1));
    }
}

TEST_F(MenuFixture, TheWheelScrollsTheListUnderThePointer) {
    auto* list = menu().ContentLevel->gameObject()->GetComponent<ScrollList>();
    Headless::Frame();
    Vector2 over;
    ASSERT_TRUE(CenterOf(entry(2).gameObject(), over));
    int frames = 0;
    // The hook captures locals by reference, so it is cleared below before they go out of scope.
    // The pointer is placed on each poll, but the wheel turns only on the first, so two frames
    // give exactly two notches.
    Engine::Get().pollInput = [&] {
        Input::BeginFrame();
        Input::PointerMove(over);
        if (frames++ == 0) Input::Scroll(-2);  // two notches towards the user: further down the list
    };
    Headless::Frames(2);
    Engine::Get().pollInput = nullptr;
    EXPECT_FLOAT_EQ(list->scrollPosition(), 2 * list->wheelStep);
    EXPECT_TRUE(Sounds().empty());
}

}  // namespace
