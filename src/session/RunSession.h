// One run as the harness drives it, headless or in a window: the whole game, one level, or the
// recorder. The harness builds it, lets it add its input at the start of each frame, asks it after
// each frame whether the run is over, and lets it write its ending and choose the exit code.
#pragma once

namespace session {

// How the harness saw the run end.
struct RunEnd {
    bool built = true;        // false: Build could not make the run, and no frame of it ran
    int code = -1;            // what the last AfterFrame returned; kGoOn when the window ended first
    int appCode = 0;          // a window's own exit code (kExitSuccess headless)
    bool shotWritten = true;  // headless: the screenshot after the last frame was saved (or none was asked)
};

class RunSession {
public:
    static constexpr int kGoOn = -1;  // AfterFrame: the run goes on

    virtual ~RunSession() = default;

    // Makes what the run plays; false when it cannot be played (Finish then says why). In a window
    // it is the start scene's builder, called each time that scene loads.
    virtual bool Build(bool headless) = 0;
    // In step 1 of each frame, after the platform's input and the injected pointer (autoplay's).
    virtual void BeforeInput() {}
    // After each frame: an exit code once the run is over, else kGoOn.
    virtual int AfterFrame(double frameSeconds) = 0;
    // In a window, a moment to keep: the next frame drawn is saved, and the run stops after it.
    virtual bool ScreenshotDue() const { return false; }
    // After the last frame (headless: before the engine is cleared; in a window: once it closed).
    // The process exit code.
    virtual int Finish(const RunEnd& end) = 0;
};

}  // namespace session
