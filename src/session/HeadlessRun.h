// Runs a session without a window on the fixed clock: Open, then Frame until the session is over,
// then Close. One frame is one call, so that a host can drive the frames itself.
#pragma once

#include "session/RunOptions.h"
#include "session/RunSession.h"

namespace session {

class HeadlessRun {
public:
    HeadlessRun(RunSession& session, const RunOptions& options) : session(session), options(options) {}

    bool Open();   // clears the engine and builds the session; false when it cannot be played
    bool Frame();  // one frame and the session's look at it; false once the run is over
    int Close();   // the screenshot, the session's ending, the engine cleared: the exit code

private:
    RunSession& session;
    const RunOptions& options;
    bool built = false;
    int code = RunSession::kGoOn;
};

// The whole headless run; the exit code.
int RunHeadless(RunSession& session, const RunOptions& options);

}  // namespace session
