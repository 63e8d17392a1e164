/*
 * Checks when routines and delayed calls run, and what ends them. A routine's first step runs
 * inside the starting call, and each later step takes a frame of its own. Test components record
 * frame numbers or counts, which are compared after a set number of headless frames. Deactivation
 * ends an object's routines but leaves its delayed calls pending, while destruction ends both.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/app/Headless.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Time.h"

using namespace zuv;

namespace {

// Spawns one item per resume, waiting 0.002 s between them, like the level builder.
struct Spawner : Component {
    std::vector<long long> resumedOnFrame;
    int finished = 0;

    Routine Spawn(int count) {
        for (int i = 0; i < count; ++i) {
            resumedOnFrame.push_back(Time::frameCount());
            co_await WaitSeconds(0.002f);
        }
        // There is a wait after the last item too, so five items recorded on frames 0 to 4 finish
        // on frame 5.
        ++finished;
    }
    // Writes through a pointer to the caller's variable, which must live until the wait is over.
    Routine WaitThenMark(float seconds, double* when) {
        co_await WaitSeconds(seconds);
        *when = Time::time();
    }
    // Counts once in the starting call and once per frame after it, and runs until something stops
    // it.
    Routine Frames(int* counter) {
        for (;;) {
            ++*counter;
            co_await NextFrame();
        }
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Install();
        object = GameObject::Create("spawner");
        spawner = object->AddComponent<Spawner>();
    }
    GameObject* object = nullptr;
    Spawner* spawner = nullptr;
};

}  // namespace

TEST_F(RoutineTest, FirstStepRunsInsideTheStartingCallThenOneResumePerFrame) {
    spawner->StartRoutine("spawn", spawner->Spawn(5));
    EXPECT_EQ(spawner->resumedOnFrame, std::vector<long long>{0});
    Headless::Frames(6);
    EXPECT_EQ(spawner->resumedOnFrame, (std::vector<long long>{0, 1, 2, 3, 4}));
    EXPECT_EQ(spawner->finished, 1);
}

TEST_F(RoutineTest, ResumesAtMostOncePerFrameEvenAfterALongFrame) {
    // Installing again discards the objects from SetUp, so both fixture pointers must be set anew
    // before use.
    Headless::Install(0.1);  // a frame holds fifty 0.002 s waits
    object = GameObject::Create("spawner");
    spawner = object->AddComponent<Spawner>();
    spawner->StartRoutine(spawner->Spawn(3));
    Headless::Frames(2);
    EXPECT_EQ(spawner->resumedOnFrame, (std::vector<long long>{0, 1, 2}));
}

namespace {

// Starts a routine from its frame tick, as game code does.
struct StartsInUpdate : Component {
    std::vector<long long> steps;
    bool begun = false;
    Routine NoWait() {
        for (;;) {
            steps.push_back(Time::frameCount());
            // A wait of zero still gives up the rest of the frame; otherwise this loop would never
            // return.
            co_await WaitSeconds(0);
        }
    }
    void Update() override {
        if (!begun) StartRoutine(NoWait());
        begun = true;
    }
};

}  // namespace

TEST_F(RoutineTest, RoutineStartedInAFrameTickResumesFromTheNextFrame) {
    auto* starter = object->AddComponent<StartsInUpdate>();
    Headless::Frames(3);
    // The routine starts in frame 1's update and is not resumed later in that same frame, so frame
    // 1 appears once.
    EXPECT_EQ(starter->steps, (std::vector<long long>{1, 2, 3}));
}

TEST_F(RoutineTest, WaitSecondsEndsOnTheFirstFrameAtOrAfterItsEnd) {
    struct Case {
        float wait;
        double resumedAt;
    };
    // As floats, 0.05 and 1/60 lie slightly above three frames and one frame, yet must end on
    // exactly those frames, so the comparison has to tolerate rounding.
    const Case cases[] = {{0.0f, 1.0 / 60}, {0.05f, 3.0 / 60}, {1.0f / 60, 1.0 / 60}, {0.5f, 30.0 / 60}};
    for (const Case& c : cases) {
        // Called by hand to restart the clock at zero for each case, since the expected times are
        // absolute.
        SetUp();
        double when = -1;
        spawner->StartRoutine(spawner->WaitThenMark(c.wait, &when));
        Headless::Frames(40);
        EXPECT_NEAR(when, c.resumedAt, 1e-9) << "wait " << c.wait;
    }
}

TEST_F(RoutineTest, StopByNameEndsEveryInstanceOfThatNameOnly) {
    int a = 0, b = 0, other = 0;
    spawner->StartRoutine("count", spawner->Frames(&a));
    spawner->StartRoutine("count", spawner->Frames(&b));
    spawner->StartRoutine("other", spawner->Frames(&other));
    Headless::Frames(2);
    spawner->StopRoutine("count");
    Headless::Frames(2);
    // One count from the starting call and two from the frames before the stop; the other routine
    // runs for all four frames and reaches 5.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(other, 5);
    spawner->StopAllRoutines();
    Headless::Frame();
    EXPECT_EQ(other, 5);
}

namespace {

// A countdown that restarts itself by name from inside its own step.
struct Countdown : Component {
    int runs = 0;
    int steps = 0;
    Routine Run() {
        ++runs;
        co_await NextFrame();
        ++steps;
        if (runs < 3) {
            // Stopping the name includes this very instance, but the current step runs on to its
            // next await, so the restart below still happens. The stop must come first, or it
            // would end the new instance as well.
            StopRoutine("CountDown");
            StartRoutine("CountDown", Run());
        }
        co_await NextFrame();
        ++steps;  // never reached by a stopped instance
    }
};

}  // namespace

TEST_F(RoutineTest, RoutineCanRestartItselfByName) {
    auto* countdown = GameObject::Create("offer")->AddComponent<Countdown>();
    countdown->StartRoutine("CountDown", countdown->Run());
    Headless::Frames(6);
    EXPECT_EQ(countdown->runs, 3);
    EXPECT_EQ(countdown->steps, 4);  // one step of each stopped instance, two of the last
}

TEST_F(RoutineTest, DeactivationOrDestructionEndsTheOwnersRoutines) {
    int counter = 0;
    spawner->StartRoutine(spawner->Frames(&counter));
    Headless::Frame();
    object->SetActive(false);
    Headless::Frames(2);
    object->SetActive(true);
    Headless::Frames(2);
    EXPECT_EQ(counter, 2) << "a deactivated routine does not come back";

    spawner->StartRoutine(spawner->Frames(&counter));
    GameObject::Destroy(object);
    Headless::Frames(3);
    // The count was 2 before this start. The starting call makes it 3, and the destroyed object's
    // routine still gets its resume in the final frame.
    EXPECT_EQ(counter, 4);  // the starting call, then the frame in which it was destroyed

    // Starting on an inactive object runs nothing.
    GameObject* idle = GameObject::Create("idle");
    idle->SetActive(false);
    auto* inactive = idle->AddComponent<Spawner>();
    inactive->StartRoutine(inactive->Frames(&counter));
    EXPECT_EQ(counter, 4);
}

namespace {

struct Caller : Component {
    std::vector<std::string> calls;
    void Schedule(const std::string& name, float delay) {
        // Captures the component by pointer, which relies on the engine dropping the call when the
        // component is destroyed. The name is copied, as the caller's string may be gone by then.
        Invoke(name, delay,
               [this, name] { calls.push_back(name + "@" + std::to_string(Time::frameCount())); });
    }
};

}  // namespace

TEST_F(RoutineTest, DelayedCallRunsEvenAfterDeactivationButNotAfterDestruction) {
    GameObject* panel = GameObject::Create("WINNER");
    auto* caller = panel->AddComponent<Caller>();
    caller->Schedule("ShowWin", 1.5f);
    EXPECT_TRUE(caller->IsInvoking("ShowWin"));
    panel->SetActive(false);
    Headless::RunSeconds(1.5);
    // 1.5 s at 60 frames a second is frame 90. The panel is inactive all that time, which would
    // have ended a routine.
    EXPECT_EQ(caller->calls, std::vector<std::string>{"ShowWin@90"});
    EXPECT_FALSE(caller->IsInvoking("ShowWin"));

    caller->Schedule("ShakeDone", 0.5f);
    GameObject::Destroy(panel);
    Headless::Frame();
    // The object is gone; a new component that takes its place must not inherit the call.
    auto* successor = GameObject::Create("next")->AddComponent<Caller>();
    EXPECT_FALSE(successor->IsInvoking("ShakeDone"));
    Headless::RunSeconds(1);
    EXPECT_TRUE(successor->calls.empty());
}

TEST_F(RoutineTest, DelayedCallsCanBeCancelledByNameAndRunInDueOrder) {
    auto* caller = GameObject::Create("c")->AddComponent<Caller>();
    // Scheduled before "early" but due after it, so the expected order can come only from the due
    // times.
    caller->Schedule("late", 0.2f);
    caller->Schedule("early", 0.1f);
    caller->Schedule("dropped", 0.1f);
    caller->Schedule("alsoDropped", 0.1f);
    caller->CancelInvoke("dropped");
    EXPECT_FALSE(caller->IsInvoking("dropped"));
    EXPECT_TRUE(caller->IsInvoking("alsoDropped"));
    caller->CancelInvoke("alsoDropped");
    Engine::Get().Frame(0.25);  // one long frame: both fall due in it
    EXPECT_EQ(caller->calls, (std::vector<std::string>{"early@1", "late@1"}));

    caller->Schedule("a", 0.1f);
    caller->Schedule("b", 0.1f);
    // Without a name it cancels every pending call of the component, so the count stays at 2.
    caller->CancelInvoke();
    Headless::RunSeconds(0.5);
    EXPECT_EQ(caller->calls.size(), 2u);
}
