/*
 * Reads the calling thread's CPU clock, which stands still while the thread sleeps or blocks.
 */
#include "platform/core/ThreadClock.h"

#include <ctime>

namespace zuv {

double ThreadClock::CpuSeconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace zuv
