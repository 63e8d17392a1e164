#include "session/WindowRun.h"

#include "platform/app/Headless.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/ExitCode.h"
#include "platform/core/Time.h"
#include "scene/RunSong.h"

using namespace zuv;

namespace session {

bool WindowRun::Open() {
    if (options.followSong) app.followSong = scene::RunSong::Source;  // game time keeps to the heard song
    Engine::Get().RegisterScene(options.window.startScene, [this] {
        built = session.Build(false);
        if (!built) {
            app.Quit();
            return;
        }
        // The window's pump fills Input before each frame; autoplay's pointer and the session's
        // own input come after it.
        Engine::Get().pollInput = [this] {
            Headless::DeliverInjected();
            session.BeforeInput();
        };
    });
    app.onFrameDrawn = [this] { AfterFrameDrawn(); };
    return app.Open(options.window) == kExitSuccess;
}

bool WindowRun::Frame() {
    return app.Frame();
}

int WindowRun::Close() {
    RunEnd end;
    end.built = built;
    end.code = code;
    end.appCode = app.Close();
    AudioDevice::Close();
    return session.Finish(end);
}

void WindowRun::AfterFrameDrawn() {
    if (shotTaken) {
        app.Quit();  // the frame with the picture has been saved
        return;
    }
    if (code != RunSession::kGoOn) return;
    code = session.AfterFrame(Time::deltaTime());
    const bool over = code != RunSession::kGoOn;
    if (over ? options.shotAtEnd : session.ScreenshotDue()) {
        app.SaveScreenshot(options.screenshot);
        shotTaken = true;
    } else if (over) {
        app.Quit();
    }
}

int RunWindow(RunSession& session, const RunOptions& options) {
    WindowRun run(session, options);
    if (run.Open())
        while (run.Frame()) {
        }
    return run.Close();
}

}  // namespace session
