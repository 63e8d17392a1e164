/*
 * Turns a target frame rate into waits and elapsed times with two marks kept between ticks: when
 * the last frame was due, which sets the cadence, and when the last tick returned, which measures
 * the time passed.
 */
#include "platform/core/FrameClock.h"

#include <thread>
#include <utility>

namespace zuv {

FrameClock::FrameClock()
    : FrameClock(Source{[] { return Clock::now(); },
                        [](Clock::time_point t) { std::this_thread::sleep_until(t); }}) {}

FrameClock::FrameClock(Source s) : source(std::move(s)) {
    lastFrame = source.now();
    deadline = lastFrame;
}

double FrameClock::Tick(int targetFrameRate) {
    Clock::time_point now = source.now();
    if (targetFrameRate > 0) {
        auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate));
        Clock::time_point due = deadline + period;
        if (now < due) {
            source.sleepUntil(due);
            now = source.now();
            // Keeps the planned time, not the wake-up time: due at 100 ms but awake at 102, a 10
            // ms period still makes the next frame due at 110.
            deadline = due;
        } else {
            // Late by less than a frame: keep the cadence. Later than that: start over from now.
            deadline = now - due < period ? due : now;
        }
    } else {
        deadline = now;
    }
    double seconds = std::chrono::duration<double>(now - lastFrame).count();
    lastFrame = now;
    return seconds;
}

}  // namespace zuv
