/*
 * Runs a headless session straight through, or a windowed one through callbacks that share one
 * heap-held state; each path passes its exit code through the caller's ending.
 */
#include "session/RunToEnd.h"

#include <utility>

#include "platform/app/MainLoop.h"
#include "session/HeadlessRun.h"
#include "session/WindowRun.h"

namespace session {
namespace {

// What a window's run holds from its first frame to its last, off the caller's stack.
struct WindowHold {
    std::shared_ptr<RunSession> session;
    RunOptions options;
    RunEnding ending;
    // Declared last because it refers to the session and options above, which must exist before it
    // and outlive it.
    WindowRun run;

    WindowHold(std::shared_ptr<RunSession> s, RunOptions o, RunEnding e)
        : session(std::move(s)), options(std::move(o)), ending(std::move(e)), run(*session, options) {}
};

}  // namespace

int RunToEnd(std::shared_ptr<RunSession> session, RunOptions options, bool headless, RunEnding ending) {
    if (headless) return ending(RunHeadless(*session, options));
    auto hold = std::make_shared<WindowHold>(std::move(session), std::move(options), std::move(ending));
    // Close still runs here, so the session gets its Finish call.
    if (!hold->run.Open()) return hold->ending(hold->run.Close());
    return zuv::MainLoop::Run(
        {[hold] { return hold->run.Frame(); }, [hold] { return hold->ending(hold->run.Close()); }});
}

}  // namespace session
