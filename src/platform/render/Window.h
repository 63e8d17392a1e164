// The game's window: portrait, resizable, high-DPI aware, F11 for fullscreen, vsync where the
// system has it. Its event pump feeds Input (mouse and touch as one pointer, keys) and keeps
// Screen at the drawable size. Minimising or hiding the window, or the app going to the
// background, pauses the game; onPauseChanged tells the rest (the audio device) about it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Result.h"
#include "platform/input/PointerInput.h"
#include "platform/render/AppLifecycle.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace zuv {

struct WindowOptions {
    std::string title = "ZUV Stepper";
    int width = 540;  // window points; the canvas is letterboxed into whatever size
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;
    bool software = false;  // the software rasteriser (tests under a virtual display)
};

class Window {
public:
    static Result<std::unique_ptr<Window>> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts this frame's input and handles every pending event; false once the player closed
    // the window. With `wait`, sleeps until an event arrives or `wait` ms pass (while paused).
    bool PumpEvents(int waitMs = 0);
    void Flush();  // hands the queued drawing to the driver now (the present would do it too)
    void Present();
    // Fullscreen, or the window as it was before. Under X11 the window covers its display itself,
    // without its border: no window manager needed.
    void ToggleFullscreen();
    bool fullscreen() const;
    // Whether the system asked for the picture again (the window uncovered) since the last call.
    bool TakeExposed() { return std::exchange(exposed, false); }

    bool paused() const { return lifecycle.paused(); }
    bool vsync() const { return hasVsync; }
    const std::string& rendererName() const { return driverName; }  // "opengl", "software", ...
    SDL_Renderer* renderer() const { return sdlRenderer; }
    SDL_Window* sdlWindow() const { return window; }
    // The renderer is used on a thread of its own from now on. SDL's renderer watches window
    // events from the event pump and then touches the renderer (a resize queues a new viewport
    // into its command queue, a hidden window sets a flag): those events no longer name the
    // window when SDL's watchers see them, and the drawing resets the viewport itself.
    void RendererOnItsOwnThread() { rendererElsewhere = true; }

    std::function<void(bool paused)> onPauseChanged;

private:
    Window() = default;
    void UpdateScreenSize();
    void PauseChanged(bool paused);
    bool CoverByHand() const;
    void EnterFullscreen();
    void LeaveFullscreen();
    bool Handle(const void* event);                            // an SDL_Event; false on quit
    static int KeepRendererOut(void* self, SDL_Event* event);  // SDL's event filter

    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    PointerInput pointer;
    AppLifecycle lifecycle;
    bool hasVsync = false;
    std::string driverName;
    float pointScaleX = 1, pointScaleY = 1;  // drawable pixels per window point
    int pixelHeight = 0;
    bool exposed = false;
    bool coversScreen = false;  // fullscreen by hand (no window manager to do it)
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } windowed;                                  // where the window was before fullscreen
    std::atomic<bool> rendererElsewhere{false};  // read by the filter on whatever thread sends an event
};

}  // namespace zuv
