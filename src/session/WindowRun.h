// Runs a session in a window: the session's Build is the app's start scene, and after each frame
// drawn the session says whether the run goes on. Open, then Frame until it is over, then Close,
// as the app's own loop.
#pragma once

#include "platform/app/App.h"
#include "session/RunOptions.h"
#include "session/RunSession.h"

namespace session {

class WindowRun {
public:
    WindowRun(RunSession& session, const RunOptions& options) : session(session), options(options) {}

    bool Open();   // the window and the start scene; false when the app cannot start
    bool Frame();  // one pass of the window's loop; false once it is over
    int Close();   // the window closed and the session's ending: the exit code

private:
    void AfterFrameDrawn();

    RunSession& session;
    const RunOptions& options;
    zuv::App app;
    bool built = true;
    bool shotTaken = false;  // the frame after this one is saved, then the run stops
    int code = RunSession::kGoOn;
};

// The whole run in a window; the exit code.
int RunWindow(RunSession& session, const RunOptions& options);

}  // namespace session
