// The run loop of the binary: opens the window (or runs headless on a fixed clock), loads the start
// scene and drives Engine frames until the player quits or the frame count is reached.
//   window:   events -> frame (real delta, capped at the engine's targetFrameRate) -> draw -> present
//   headless: injected input -> frame (fixed delta); nothing is drawn unless a screenshot is asked
//             for, which draws that one frame with the software rasteriser into memory.
// While the window is minimised or in the background no frames run and the audio device is
// paused: game time and sound stand still and go on where they stopped.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zuv {

class AudioSource;

struct AppOptions {
    std::string startScene;  // a scene registered with Engine::RegisterScene (the caller checks the name)
    bool headless = false;
    double dt = 1.0 / 60.0;   // headless frame length
    long long frames = 0;     // quit after this many frames; 0: run until closed (headless: 600)
    std::string screenshot;   // PNG of the last frame (frame `frames`)
    std::string labelReport;  // headless: with the screenshot, its labels' contrast (JSON lines)
    bool fullscreen = false;
    std::string dataDir;            // the persistent data folder; empty: the platform's default
    bool software = false;          // force the software rasteriser
    std::string frameStats;         // window: per-frame timings to this CSV file (FrameStats)
    int width = 540, height = 960;  // window points
};

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Returns the process exit code: kExitSuccess, or kExitInput with a logged reason (no window, a
    // screenshot or statistics file that cannot be written, a start scene that is not there).
    // Open, then Frame until it is over, then Close.
    int Run(const AppOptions& options);
    // The loop in its three parts, for a host that asks for one frame at a time (a browser's
    // animation frame). Open returns kExitSuccess, or the code Close will return.
    int Open(const AppOptions& options);
    bool Frame();  // one pass of the loop; false once it is over
    int Close();
    // Ends the window's loop after the frame that is running (a tool whose run is over).
    void Quit() { quitRequested = true; }
    // Saves a PNG of the next frame the window draws (a tool that waits for a moment of the game).
    void SaveScreenshot(std::string path) { shotRequest = std::move(path); }

    std::function<void(bool paused)> onPauseChanged;  // after the audio device paused or resumed
    std::function<void()> onFrameDrawn;               // after each drawn frame (benchmarks, tools)
    // The source playing the song game time follows in a window (a run's song), or null: then
    // game time is the system clock. Asked once a frame.
    std::function<const AudioSource*()> followSong;

private:
    struct WindowLoop;

    int OpenHeadless();
    bool HeadlessFrame();
    int CloseHeadless();
    int OpenWindow();
    bool WindowFrame();
    int CloseWindow();

    bool quitRequested = false;
    std::string shotRequest;
    AppOptions opened;                 // the options of the loop under way
    int openCode = 0;                  // kExitSuccess once the loop is open
    long long headlessFrames = 0;      // frames run headless so far
    std::unique_ptr<WindowLoop> loop;  // the window's state between frames
};

}  // namespace zuv
