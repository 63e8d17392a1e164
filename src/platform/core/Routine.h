// Timed routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   Routine Countdown() {
//       for (int i = 10; i >= 0; --i) { ShowNumber(i); co_await WaitSeconds(1); }
//   }
//   StartRoutine("Countdown", Countdown());
#pragma once

#include <coroutine>
#include <exception>

namespace zuv {

struct WaitSeconds {
    float seconds;
};
struct NextFrame {};

class Routine {
public:
    struct promise_type {
        double wakeTime = 0;      // game time at which a WaitSeconds is over
        long long wakeFrame = 0;  // frame from which a NextFrame is over
        bool waitingTime = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Suspended at birth; the engine runs the first step inside the call that starts it.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        std::suspend_always await_transform(WaitSeconds wait);
        std::suspend_always await_transform(NextFrame);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine frame over to the scheduler.
    Handle Release() {
        Handle h = handle;
        handle = {};
        return h;
    }

private:
    Handle handle;
};

}  // namespace zuv
