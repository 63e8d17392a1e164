// Paces the windowed loop to the target frame rate: each Tick sleeps until the next frame is due
// and returns the real time since the previous frame, which the loop hands to Engine::Frame.
//
//   FrameClock clock;
//   while (running) engine.Frame(clock.Tick(engine.settings.targetFrameRate));
#pragma once

#include <chrono>
#include <functional>

namespace zuv {

class FrameClock {
public:
    using Clock = std::chrono::steady_clock;

    // Where time comes from; tests pass a hand-driven clock.
    struct Source {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleepUntil;
    };

    FrameClock();  // the steady clock and a sleeping thread
    explicit FrameClock(Source source);

    // Waits until the next frame is due at targetFrameRate frames per second (0 or less: no cap)
    // and returns the seconds since the previous Tick (since construction for the first).
    // Frames are due on a fixed cadence, so oversleeping does not slow the rate down; after a
    // frame that ran late the cadence starts over instead of rushing the next frames.
    double Tick(int targetFrameRate);

private:
    Source source;
    Clock::time_point lastFrame;  // when the previous Tick returned
    Clock::time_point deadline;   // when the previous frame was due
};

}  // namespace zuv
