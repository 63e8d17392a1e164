/*
 * Drives PointerInput with mouse and finger events and reads the outcome back through Input's
 * mouse queries, the only view that game code needs. Input's state is shared by the whole program,
 * so Replay and the direct test clear it first and call BeginFrame before each frame's events. The
 * last test sends its events through Headless instead and expects the same states.
 */
#include <gtest/gtest.h>

#include "platform/app/Headless.h"
#include "platform/input/Input.h"
#include "platform/input/PointerInput.h"

using namespace zuv;

namespace {

struct State {
    bool down, held, up;
    Vector2 position;
    friend bool operator==(const State&, const State&) = default;
};

// The order of the values must match State's fields: down, held, up, position.
State Read() { return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0), Input::mousePosition()}; }

enum class Step { Down, Move, Up };
struct Event {
    Step step;
    Vector2 at;
};

// One event per frame, through the mouse or a finger; the pointer states after each frame.
std::vector<State> Replay(const std::vector<Event>& events, bool touch) {
    Input::Clear();
    PointerInput pointer;
    std::vector<State> states;
    for (const Event& e : events) {
        // Must come before the frame's events: it ends the last frame's down and up, which would
        // otherwise be read again.
        Input::BeginFrame();
        if (touch) {
            if (e.step == Step::Down) pointer.FingerDown(7, e.at);
            if (e.step == Step::Move) pointer.FingerMove(7, e.at);
            if (e.step == Step::Up) pointer.FingerUp(7, e.at);
            // What the system makes up from the touch, and a second finger: both ignored.
            if (e.step == Step::Down) pointer.MouseDown(e.at, true);
            if (e.step == Step::Up) pointer.MouseUp(e.at, true);
            // Skipped on Up, because finger 7 has lifted by then and finger 8 would be taken as a
            // new primary.
            if (e.step != Step::Up) {
                pointer.FingerDown(8, {1, 1});
                pointer.FingerMove(8, {2, 2});
                pointer.FingerUp(8, {2, 2});
            }
        } else {
            if (e.step == Step::Down) pointer.MouseDown(e.at, false);
            if (e.step == Step::Move) pointer.MouseMove(e.at, false);
            if (e.step == Step::Up) pointer.MouseUp(e.at, false);
        }
        states.push_back(Read());
    }
    return states;
}

}  // namespace

TEST(PointerInput, MouseAndTouchGiveTheSamePointerStates) {
    const std::vector<Event> drag = {
        {Step::Down, {100, 200}}, {Step::Move, {150, 210}}, {Step::Move, {300, 220}}, {Step::Up, {310, 220}},
        {Step::Move, {320, 220}}, {Step::Down, {500, 500}}, {Step::Up, {500, 500}},
    };
    std::vector<State> mouse = Replay(drag, false), touch = Replay(drag, true);
    ASSERT_EQ(mouse.size(), touch.size());
    for (size_t i = 0; i < mouse.size(); ++i) {
        // Frame 4 is the Move after the Up in frame 3. The Down in frame 5 sets the position anew,
        // so the two runs agree again from there.
        if (drag[i].step == Step::Move && i == 4) continue;  // a hovering mouse moves; a lifted finger cannot
        EXPECT_EQ(mouse[i], touch[i]) << "frame " << i;
    }
    EXPECT_EQ(mouse[0], (State{true, true, false, {100, 200}}));
    // Down is true only in the frame of the press, so two moves later just held remains, at the
    // latest position.
    EXPECT_EQ(mouse[2], (State{false, true, false, {300, 220}}));
    EXPECT_EQ(mouse[3], (State{false, false, true, {310, 220}}));
}

TEST(PointerInput, SecondFingerAndMouseWaitForThePrimaryToLift) {
    Input::Clear();
    PointerInput pointer;
    Input::BeginFrame();
    pointer.FingerDown(1, {10, 10});
    pointer.MouseDown({90, 90}, false);
    pointer.FingerDown(2, {50, 50});
    pointer.FingerMove(2, {60, 60});
    EXPECT_EQ(Read(), (State{true, true, false, {10, 10}}));
    Input::BeginFrame();
    // Lifting a finger that is not the primary gives no up and leaves the position at {10, 10}.
    pointer.FingerUp(2, {60, 60});
    EXPECT_EQ(Read(), (State{false, true, false, {10, 10}}));
    pointer.FingerUp(1, {12, 12});
    EXPECT_EQ(Read(), (State{false, false, true, {12, 12}}));
    Input::BeginFrame();
    // Finger 2 was already down while finger 1 led, but that earlier touch does not carry over; it
    // takes a fresh FingerDown to lead.
    pointer.FingerDown(2, {70, 70});  // now the second finger becomes the primary
    EXPECT_EQ(Read(), (State{true, true, false, {70, 70}}));
}

TEST(PointerInput, HeadlessInjectionTakesTheSamePath) {
    Headless::Install();
    // The event is injected before the frame runs, and its down must still be readable after Frame
    // returns.
    Headless::Pointer(Headless::Phase::Down, {5, 6});
    Headless::Frame();
    EXPECT_EQ(Read(), (State{true, true, false, {5, 6}}));
    Headless::Pointer(Headless::Phase::Up, {7, 8});
    Headless::Frame();
    EXPECT_EQ(Read(), (State{false, false, true, {7, 8}}));
}
