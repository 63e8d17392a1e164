#include <gtest/gtest.h>

#include <chrono>

#include "platform/core/FrameClock.h"

using namespace zuv;
using namespace std::chrono_literals;

namespace {

// A clock moved by hand: frame work advances it, sleeping jumps to the wake-up time plus an
// oversleep, as a real scheduler would.
struct FakeTime {
    FrameClock::Clock::time_point now{};
    std::chrono::microseconds oversleep{0};
    int sleeps = 0;
    FrameClock::Source Source() {
        return {[this] { return now; },
                [this](FrameClock::Clock::time_point t) {
                    ++sleeps;
                    if (t > now) now = t + oversleep;
                }};
    }
};

double Ms(double seconds) {
    return seconds * 1000;
}

}  // namespace

TEST(FrameClock, SleepsToTheNextFrameAndReportsTheRealDelta) {
    FakeTime time;
    FrameClock clock(time.Source());
    for (int i = 0; i < 5; ++i) {
        time.now += 4ms;  // the frame's own work
        EXPECT_NEAR(Ms(clock.Tick(60)), 1000.0 / 60, 1e-3);
    }
    EXPECT_EQ(time.sleeps, 5);
}

TEST(FrameClock, OversleepingDoesNotSlowTheRateDown) {
    FakeTime time;
    time.oversleep = 300us;
    FrameClock clock(time.Source());
    double total = 0;
    for (int i = 0; i < 60; ++i) {
        time.now += 2ms;
        total += clock.Tick(60);
    }
    EXPECT_NEAR(total, 1.0 + 0.0003, 1e-6) << "60 frames take a second plus one oversleep";
}

TEST(FrameClock, SlowFramesRunUncappedAndAStallStartsTheCadenceOver) {
    FakeTime time;
    FrameClock clock(time.Source());
    time.now += 20ms;  // slower than 60 fps: no sleep
    EXPECT_NEAR(Ms(clock.Tick(60)), 20, 1e-3);
    EXPECT_EQ(time.sleeps, 0);

    time.now += 500ms;  // a stall: reported in full, the engine catches it up
    EXPECT_NEAR(Ms(clock.Tick(60)), 500, 1e-3);
    time.now += 1ms;  // the next frame waits a whole frame, not racing to old deadlines
    EXPECT_NEAR(Ms(clock.Tick(60)), 1000.0 / 60, 1e-3);
    EXPECT_EQ(time.sleeps, 1);
}

TEST(FrameClock, RateCanChangeOrBeLifted) {
    FakeTime time;
    FrameClock clock(time.Source());
    time.now += 1ms;
    EXPECT_NEAR(Ms(clock.Tick(30)), 1000.0 / 30, 1e-3);
    time.now += 1ms;
    EXPECT_NEAR(Ms(clock.Tick(120)), 1000.0 / 120, 1e-3);
    time.now += 1ms;
    EXPECT_NEAR(Ms(clock.Tick(0)), 1, 1e-3);
    EXPECT_EQ(time.sleeps, 2);
}
