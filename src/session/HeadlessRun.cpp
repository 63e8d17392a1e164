/*
 * Plays a session frame by frame on a fixed time step, with the engine's input and audio hooks
 * pointed at the headless ones. RunHeadless calls Close even when Open fails, since Close also
 * undoes what Open had set up by then.
 */
#include "session/HeadlessRun.h"

#include "platform/app/Headless.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/ExitCode.h"
#include "platform/input/Input.h"

using namespace zuv;

namespace session {

bool HeadlessRun::Open() {
    Headless::Install(options.dt, options.seed);
    AudioDevice::Open(true);
    Engine& engine = Engine::Get();
    engine.advanceAudio = AudioDevice::Advance;
    built = session.Build(true);
    if (!built) return false;
    // The hook captures this object, so it must stay in place while frames run. Injected events
    // arrive after BeginFrame and before the session's own look.
    engine.pollInput = [this] {
        Input::BeginFrame();
        Headless::DeliverInjected();
        session.BeforeInput();
    };
    return true;
}

bool HeadlessRun::Frame() {
    Headless::Frame();
    code = session.AfterFrame(options.dt);
    return code == RunSession::kGoOn;
}

int HeadlessRun::Close() {
    RunEnd end;
    end.built = built;
    end.code = code;
    int exitCode = kExitSuccess;
    if (built) {
        // An empty path counts as written. The screenshot and Finish come before Reset, while the
        // scene still exists.
        end.shotWritten =
            options.screenshot.empty() || Headless::Screenshot(options.screenshot, options.labelReport);
        exitCode = session.Finish(end);
    }
    Engine& engine = Engine::Get();
    engine.Reset();
    engine.advanceAudio = nullptr;
    AudioDevice::Close();
    // A run that could not be built says so once nothing of it is left.
    return built ? exitCode : session.Finish(end);
}

int RunHeadless(RunSession& session, const RunOptions& options) {
    HeadlessRun run(session, options);
    if (run.Open())
        while (run.Frame()) {
        }
    return run.Close();
}

}  // namespace session
