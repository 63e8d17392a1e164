#include "platform/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace zuv {
namespace {

Key MapKey(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
    switch (code) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_F11:
            return Key::F11;
        default:
            return Key::None;
    }
}

}  // namespace

Result<std::unique_ptr<Window>> Window::Open(const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");  // drawing is queued and runs at present
    // Touches arrive as finger events; the mouse events SDL makes up from them are dropped below.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Error{std::string("window: video start failed: ") + SDL_GetError()};
    std::unique_ptr<Window> w(new Window());
    // Before the window exists: setting a filter drops the events already queued.
    SDL_SetEventFilter(&Window::KeepRendererOut, w.get());
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Made for GL from the start: SDL would otherwise make the window again for the GL renderer.
    const Uint32 gl = options.software ? 0 : SDL_WINDOW_OPENGL;
    // The game draws flat pictures in order: no depth or stencil buffer, which would cost a
    // screenful of memory (2 MB at 540 x 960) for nothing.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // On X11, GL through EGL: through GLX, SDL makes and drops a whole GL context only to read the
    // driver's extensions as the window is made (30-40 ms of the start on a software rasteriser).
    // GLX stays the way back, and a player's own choice of either wins.
    const bool eglChosen = gl && !SDL_getenv("SDL_VIDEO_X11_FORCE_EGL");
    if (eglChosen) SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    w->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 options.width, options.height, flags | gl);
    if (!w->window && eglChosen) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        w->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags | gl);
    }
    if (!w->window && gl)  // no GL library: a plain window for the software rasteriser
        w->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
    if (!w->window) return Error{std::string("window: cannot create: ") + SDL_GetError()};
    Uint32 rendererFlags = options.software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (options.vsync) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
    w->sdlRenderer = SDL_CreateRenderer(w->window, -1, rendererFlags);
    if (!w->sdlRenderer && !options.software)  // no GPU: the software rasteriser still runs the game
        w->sdlRenderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
    if (!w->sdlRenderer) return Error{std::string("window: no renderer: ") + SDL_GetError()};
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w->sdlRenderer, &info);
    w->hasVsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    w->driverName = info.name ? info.name : "";
    w->windowed = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height};
    w->UpdateScreenSize();
    Window* self = w.get();
    w->lifecycle.onChanged = [self](bool paused) { self->PauseChanged(paused); };
    return w;
}

Window::~Window() {
    SDL_SetEventFilter(nullptr, nullptr);
    if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// SDL calls the filter before its watchers; the watchers act on a window event only when its id
// names the renderer's window. The game has one window and reads no id.
int Window::KeepRendererOut(void* self, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT &&
        static_cast<Window*>(self)->rendererElsewhere.load(std::memory_order_relaxed))
        e->window.windowID = 0;
    return 1;
}

void Window::UpdateScreenSize() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(sdlRenderer, &pw, &ph);
    SDL_GetWindowSize(window, &ww, &wh);
    pointScaleX = ww > 0 ? static_cast<float>(pw) / ww : 1.0f;
    pointScaleY = wh > 0 ? static_cast<float>(ph) / wh : 1.0f;
    pixelHeight = ph;
    Screen::SetSize(pw, ph);
}

void Window::PauseChanged(bool value) {
    // A finger lifted while away sends no release: start again with nothing pressed.
    pointer.Reset();
    Input::Clear();
    if (onPauseChanged) onPauseChanged(value);
}

bool Window::fullscreen() const {
    return coversScreen || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::ToggleFullscreen() {
    if (fullscreen())
        LeaveFullscreen();
    else
        EnterFullscreen();
    UpdateScreenSize();
}

// Under X11 SDL asks the window manager for fullscreen, and only one that keeps the desktop hints
// does it; without one (bare X, twm) SDL takes the screen's size for the window's own while the
// window stays as it was (the picture enlarged and cropped), and the way back does not restore the
// window. There the window covers its display itself, without its border, which the X server and
// the desktops' managers alike take for fullscreen. Elsewhere the system does it.
bool Window::CoverByHand() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) == "x11";
}

void Window::EnterFullscreen() {
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.w, &windowed.h);
    if (!CoverByHand()) {
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            Log::Line(std::string("window: fullscreen switch failed: ") + SDL_GetError());
        return;
    }
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen) != 0) {
        Log::Line(std::string("window: no fullscreen: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, screen.x, screen.y);
    SDL_SetWindowSize(window, screen.w, screen.h);
    coversScreen = true;
}

void Window::LeaveFullscreen() {
    if (!coversScreen && SDL_SetWindowFullscreen(window, 0) != 0)
        Log::Line(std::string("window: fullscreen switch failed: ") + SDL_GetError());
    // Back to the window as it was (started fullscreen: as it was asked for), whoever made it full.
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, windowed.w, windowed.h);
    SDL_SetWindowPosition(window, windowed.x, windowed.y);
    coversScreen = false;
}

void Window::Flush() {
    SDL_RenderFlush(sdlRenderer);
}

void Window::Present() {
    SDL_RenderPresent(sdlRenderer);
}

bool Window::PumpEvents(int waitMs) {
    Input::BeginFrame();
    SDL_Event event;
    bool running = true;
    if (waitMs > 0 && SDL_WaitEventTimeout(&event, waitMs)) running = Handle(&event);
    while (SDL_PollEvent(&event)) running = Handle(&event) && running;
    return running;
}

bool Window::Handle(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    // Window points to screen pixels, origin at the bottom left.
    auto fromPoints = [this](int x, int y) {
        return Vector2{x * pointScaleX, static_cast<float>(pixelHeight) - y * pointScaleY};
    };
    auto fromTouch = [this](float x, float y) {
        float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        return Vector2{x * w, h - y * h};
    };
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            lifecycle.SetBackground(true);
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            lifecycle.SetBackground(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    lifecycle.SetMinimised(true);
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    lifecycle.SetHidden(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    lifecycle.SetMinimised(false);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    lifecycle.SetHidden(false);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateScreenSize();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    exposed = true;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                pointer.MouseDown(fromPoints(e.button.x, e.button.y), e.button.which == SDL_TOUCH_MOUSEID);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                pointer.MouseUp(fromPoints(e.button.x, e.button.y), e.button.which == SDL_TOUCH_MOUSEID);
            break;
        case SDL_MOUSEMOTION:
            pointer.MouseMove(fromPoints(e.motion.x, e.motion.y), e.motion.which == SDL_TOUCH_MOUSEID);
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID)
                Input::Scroll(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY
                                                                          : e.wheel.preciseY);
            break;
        case SDL_FINGERDOWN:
            pointer.FingerDown(e.tfinger.fingerId, fromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            pointer.FingerMove(e.tfinger.fingerId, fromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            pointer.FingerUp(e.tfinger.fingerId, fromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_TEXTINPUT:
            Input::TextTyped(e.text.text);
            break;
        case SDL_DROPFILE:
            if (e.drop.file) {
                Input::FileDropped(e.drop.file);
                SDL_free(e.drop.file);
            }
            break;
        case SDL_KEYDOWN:
            // Ctrl+V pastes the clipboard's text as if typed (a path copied from a file manager).
            if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
                if (char* clip = SDL_GetClipboardText()) {
                    Input::TextTyped(clip);
                    SDL_free(clip);
                }
            }
            if (e.key.repeat) break;
            if (Key k = MapKey(e.key.keysym.sym); k != Key::None) Input::KeyDown(k);
            break;
        case SDL_KEYUP:
            if (Key k = MapKey(e.key.keysym.sym); k != Key::None) Input::KeyUp(k);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace zuv
