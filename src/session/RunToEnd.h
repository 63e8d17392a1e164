// A session run to its end by the harness that its options ask for (headless or in a window), and
// then the caller's ending (the trace closed, the listeners gone) with the harness's exit code.
// In a browser the window's frames run after main has returned: the harness keeps the session,
// its options and the ending alive until the last frame, and the process exit code goes to the page.
#pragma once

#include <functional>
#include <memory>

#include "session/RunOptions.h"
#include "session/RunSession.h"

namespace session {

// Takes the harness's exit code; returns the process's.
using RunEnding = std::function<int(int code)>;

// The exit code of the ending (natively; in a browser a window's run does not return).
int RunToEnd(std::shared_ptr<RunSession> session, RunOptions options, bool headless, RunEnding ending);

}  // namespace session
