// The calling thread's own CPU time, for frame statistics and benchmarks.
#pragma once

namespace zuv {

class ThreadClock {
public:
    static double CpuSeconds();  // 0 where the system cannot tell
};

}  // namespace zuv
