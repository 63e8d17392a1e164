#include "platform/app/MainLoop.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace zuv {

#ifdef __EMSCRIPTEN__
namespace {

MainLoop::Steps& Running() {
    static MainLoop::Steps steps;
    return steps;
}

void AnimationFrame() {
    MainLoop::Steps& steps = Running();
    if (steps.frame()) return;
    emscripten_cancel_main_loop();
    const int code = steps.close();
    steps = {};
    // The page learns the ending (Module.onExit) as a process's parent would.
    emscripten_force_exit(code);
}

}  // namespace

int MainLoop::Run(Steps steps) {
    Running() = std::move(steps);
    // 0: paced by the browser's animation frames; true: main's stack is unwound here.
    emscripten_set_main_loop(AnimationFrame, 0, true);
    return 0;  // never reached
}
#else
int MainLoop::Run(Steps steps) {
    while (steps.frame()) {
    }
    return steps.close();
}
#endif

}  // namespace zuv
