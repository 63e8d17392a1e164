// The process's frame loop. Natively it is a plain loop in the caller. In a browser the page's
// animation frames drive it: the call never returns (main's stack is unwound, so what the steps
// use must not live on it), each animation frame runs one step, and once the last step is over
// the ending runs and the page is told the exit code.
#pragma once

#include <functional>

namespace zuv {

class MainLoop {
public:
    struct Steps {
        std::function<bool()> frame;  // one pass of the loop; false once it is over
        std::function<int()> close;   // after the last pass: the exit code
    };

    // Natively: frames until one says it is over, then close; its exit code.
    static int Run(Steps steps);
    // Whether Run hands the frames to the browser and returns no more.
    static constexpr bool kDrivenByPage =
#ifdef __EMSCRIPTEN__
        true;
#else
        false;
#endif
};

}  // namespace zuv
