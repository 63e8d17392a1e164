/*
 * Awaiting a wait object records in the promise when the routine may go on, then suspends it; the
 * Routine object destroys the coroutine frame unless Release has handed it over.
 */
#include "platform/core/Routine.h"

#include "platform/core/Time.h"

namespace zuv {

std::suspend_always Routine::promise_type::await_transform(WaitSeconds wait) {
    waitingTime = true;
    wakeTime = Time::time() + static_cast<double>(wait.seconds);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    waitingTime = false;
    wakeFrame = Time::frameCount() + 1;
    return {};
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The frame held so far would leak if its handle were just overwritten.
        if (handle) handle.destroy();
        handle = other.handle;
        other.handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

}  // namespace zuv
