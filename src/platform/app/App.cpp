#include "platform/app/App.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/app/FrameStats.h"
#include "platform/app/Headless.h"
#include "platform/app/MainLoop.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SongClock.h"
#include "platform/core/Engine.h"
#include "platform/core/ExitCode.h"
#include "platform/core/FrameClock.h"
#include "platform/core/Log.h"
#include "platform/core/TimeLock.h"
#include "platform/input/Input.h"
#include "platform/io/Files.h"
#include "platform/io/Links.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace zuv {
namespace {

constexpr long long kDefaultHeadlessFrames = 600;
constexpr int kRenderThreadHeaps = 4;  // malloc arenas in a window drawn on a render thread

bool StartScene(const AppOptions& options) {
    if (options.startScene.empty()) {
        Log::Line("app: no start scene");
        return false;
    }
    // The name comes from the command line's caller: one that is not there is said, not asserted.
    if (!Engine::Get().HasScene(options.startScene)) {
        Log::Line("app: no scene named " + options.startScene);
        return false;
    }
    Engine::Get().LoadSceneNow(options.startScene);
    return true;
}

// Game time on the sound card's clock while a run's song plays (TimeLock, SongClock).
// `displaySeconds` is how long a frame takes from its game time to the screen (the drawing, the
// render thread, the present): the picture is that much older than the sound heard when it shows,
// so game time runs that much ahead of the heard song.
class SongFollower {
public:
    double Step(double realSeconds, double gameTime, const AudioSource* song, double displaySeconds) {
        if (AudioDevice::IsHeadless()) return realSeconds;  // no card: nothing to follow
        if (frequency != AudioDevice::Frequency()) {
            frequency = AudioDevice::Frequency();
            clock.SetFrequency(frequency);
        }
        clock.SetLatency(AudioDevice::OutputLatency() + AudioDevice::LatencyOffset() - displaySeconds);
        int count = 0;
        seen = AudioDevice::Stamps(seen, stamps, kStamps, &count);
        for (int i = 0; i < count; ++i) clock.OnStamp(stamps[i].frames, stamps[i].seconds);
        ReadSong(song);
        return lock.Step(realSeconds, gameTime, clock.Read(AudioDevice::Now()));
    }
    double distanceMs() const { return lock.engaged() ? lock.distance() * 1e3 : std::nan(""); }

private:
    // The song's position and the mixer's count at one moment: read again if a callback ran between.
    void ReadSong(const AudioSource* song) {
        AudioMixer& mixer = AudioDevice::Mixer();
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int64_t before = mixer.FramesMixed();
            const bool playing = song && song->IsPlaying();
            const bool paused = song && song->IsPaused();
            // Where a playing song is at the mixer's output: on a card at another rate than the
            // clips', the converter holds a few milliseconds of it still.
            const double position = !song ? 0.0 : song->GetTime() - (playing ? mixer.AheadSeconds() : 0.0);
            if (mixer.FramesMixed() != before && attempt < 2) continue;
            clock.Observe(playing, paused, position, before);
            return;
        }
    }

    static constexpr int kStamps = 16;
    SongClock clock;
    TimeLock lock;
    int frequency = 0;
    uint64_t seen = 0;
    DeviceStamp stamps[kStamps];
};

// In a window every thread that allocates (the picture workers, the GL driver's rasterisers, the
// sound card, downloads) would get a heap of its own, and each keeps what it freed: 6-7 MB of the
// peak of a level. So the heaps are few. Not one: the GL driver allocates every frame on the
// render thread while the main thread makes the next frame, and with a single heap the main
// thread waited for its lock (frames of 4-7 ms with half a millisecond of work; a few heaps cost
// about 1 MB). A user's own setting wins.
void ShareFewHeaps(bool renderThread) {
#if defined(__GLIBC__)
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (std::getenv("MALLOC_ARENA_MAX") || (tunables && std::strstr(tunables, "arena_max"))) return;
    mallopt(M_ARENA_MAX, renderThread ? kRenderThreadHeaps : 1);
#else
    (void)renderThread;  // one heap already: glibc's arenas are glibc's
#endif
}

// How long frames take from the start of their work to the end of their present, smoothed.
class DisplayDelay {
public:
    void Add(double seconds) {
        if (seconds < 0 || seconds > kMaxSeconds) return;  // a stall, not the pipeline
        value = samples++ == 0 ? seconds : value + (seconds - value) * kWeight;
    }
    double seconds() const { return value; }

private:
    static constexpr double kMaxSeconds = 0.1;
    static constexpr double kWeight = 0.05;
    double value = 0;
    long long samples = 0;
};

// The driver's work (the list run into GL, the swap) goes to a thread of its own on GL renderers.
// SDL's software renderer draws into the window's surface, which the event pump replaces when
// the window is resized: it stays on this thread.
bool DrawOnRenderThread(const std::string& rendererName) {
    if (MainLoop::kDrivenByPage) return false;  // a page has one thread
    return rendererName == "opengl" || rendererName == "opengles2" || rendererName == "opengles";
}

}  // namespace

// Everything the window's loop keeps from one frame to the next, in the order it is made (and
// torn down in reverse).
struct App::WindowLoop {
    std::unique_ptr<Window> window;
    FrameStats stats;
    bool threaded = false;
    std::unique_ptr<Renderer> renderer;
    DisplayDelay display;
    FrameClock::Clock::time_point frameBegan{}, heldBegan{};
    long long shownFrames = 0;
    SongFollower follower;
    bool shotFailed = false;
    long long frame = 0;
    FrameClock clock;
    bool wasPaused = false;

    // A frame the render thread has shown since: its row, and how long it took to the screen.
    void CollectShown() {
        const Renderer::Presented p = renderer->presented();
        if (p.frame == shownFrames) return;
        shownFrames = p.frame;
        display.Add(std::chrono::duration<double>(p.shown - heldBegan).count());
        stats.Shown(FrameStats::SinceProcessStart(p.shown), p.drawCpu, p.presentCpu,
                    std::chrono::duration<double>(p.shown - p.handed).count());
    }
};

App::App() = default;
App::~App() = default;

int App::Run(const AppOptions& options) {
    if (Open(options) != kExitSuccess) return Close();
    return MainLoop::Run({[this] { return Frame(); }, [this] { return Close(); }});
}

int App::Open(const AppOptions& options) {
    opened = options;
    headlessFrames = 0;
    if (!options.headless) ShareFewHeaps(!options.software);  // before any thread starts
    if (!options.dataDir.empty()) Files::SetDataDir(options.dataDir);
    // Headless, the device mixes in step with game time; in a window it plays on the sound card
    // (or, without one, runs silent and says so once).
    AudioDevice::Open(options.headless);
    // Headless runs (tests, scripted runs) record the links they would open instead of starting a
    // browser or the store.
    Links::SetHeadless(options.headless);
    openCode = options.headless ? OpenHeadless() : OpenWindow();
    return openCode;
}

bool App::Frame() {
    if (openCode != kExitSuccess) return false;
    return opened.headless ? HeadlessFrame() : WindowFrame();
}

int App::Close() {
    int code = openCode;
    if (code == kExitSuccess) code = opened.headless ? CloseHeadless() : CloseWindow();
    loop.reset();
    AudioDevice::Close();
    return code;
}

int App::OpenHeadless() {
    Headless::Install(opened.dt);
    Engine::Get().advanceAudio = AudioDevice::Advance;
    return StartScene(opened) ? kExitSuccess : kExitInput;
}

bool App::HeadlessFrame() {
    long long frames = opened.frames > 0 ? opened.frames : kDefaultHeadlessFrames;
    if (headlessFrames >= frames) return false;
    ++headlessFrames;
    Headless::Frame();
    return true;
}

int App::CloseHeadless() {
    bool ok = opened.screenshot.empty() || Headless::Screenshot(opened.screenshot, opened.labelReport);
    Engine::Get().Reset();
    Engine::Get().advanceAudio = nullptr;
    return ok ? kExitSuccess : kExitInput;
}

int App::OpenWindow() {
    static const std::string kNoShot;
    WindowOptions windowOptions;
    windowOptions.width = opened.width;
    windowOptions.height = opened.height;
    windowOptions.fullscreen = opened.fullscreen;
    windowOptions.software = opened.software;
    auto made = Window::Open(windowOptions);
    if (!made) {
        Log::Line(made.error().message);
        return kExitInput;
    }
    loop = std::make_unique<WindowLoop>();
    WindowLoop& l = *loop;
    l.window = std::move(*made);
    Window& window = *l.window;
    window.onPauseChanged = [this, &l](bool paused) {
        // A page hidden and shown again between two animation frames: the time away does not count.
        if (paused) l.wasPaused = true;
        AudioDevice::SetPaused(paused);  // a phone call must not end the run: everything waits
        if (onPauseChanged) onPauseChanged(paused);
    };
    l.threaded = DrawOnRenderThread(window.rendererName());
    if (l.threaded) window.RendererOnItsOwnThread();
    l.renderer = std::make_unique<Renderer>(window.renderer(),
                                            l.threaded ? Renderer::Replay::Thread : Renderer::Replay::InPlace,
                                            l.threaded ? window.sdlWindow() : nullptr);
    Renderer& renderer = *l.renderer;
    renderer.art().rasteriseAhead = true;  // no frame waits for a picture to be made
    if (!opened.frameStats.empty() && !l.stats.Open(opened.frameStats, window.rendererName())) {
        Log::Line("app: cannot write the frame statistics " + opened.frameStats);
        return kExitInput;
    }

    Engine& engine = Engine::Get();
    engine.Reset();
    Input::Clear();
    engine.pollInput = nullptr;  // the window's pump fills Input before each frame
    engine.render = [this, &l, &window, &renderer, &engine] {
        if (window.TakeExposed()) renderer.DrawNextFrame();
        renderer.Draw();
        l.stats.DrawEnd();
        const std::string& shot = !shotRequest.empty()                            ? shotRequest
                                  : opened.frames > 0 && l.frame == opened.frames ? opened.screenshot
                                                                                  : kNoShot;
        if (!shot.empty()) {
            Status saved = renderer.SaveScreenshot(shot);
            shotRequest.clear();
            if (!saved) Log::Line(saved.error().message);
            l.shotFailed |= !saved.ok();
        }
        l.stats.PresentBegin();
        if (l.threaded && !renderer.stats().unchanged) {
            renderer.Present();  // the frame before is shown by now
            l.stats.SubmitEnd();
            l.CollectShown();
            l.stats.HandedOver(engine.time(), l.follower.distanceMs(), renderer.art().rasterisations(),
                               renderer.stats().drawCalls, renderer.stats().vertices);
            l.heldBegan = l.frameBegan;
        } else if (l.threaded) {
            // Left out: nothing goes to the render thread; the frame still has its row.
            renderer.Present();
            l.stats.SubmitEnd();
            l.CollectShown();
            l.stats.PresentEnd(engine.time(), l.follower.distanceMs(), renderer.art().rasterisations(),
                               renderer.stats().drawCalls, renderer.stats().vertices);
        } else {
            // A frame left out leaves the window's picture as it is.
            if (!renderer.stats().unchanged) window.Flush();
            l.stats.SubmitEnd();
            if (!renderer.stats().unchanged) window.Present();
            l.stats.PresentEnd(engine.time(), l.follower.distanceMs(), renderer.art().rasterisations(),
                               renderer.stats().drawCalls, renderer.stats().vertices);
            l.display.Add(std::chrono::duration<double>(FrameClock::Clock::now() - l.frameBegan).count());
        }
        if (onFrameDrawn) onFrameDrawn();
    };
    if (!StartScene(opened)) {
        engine.render = nullptr;
        return kExitInput;
    }
    l.clock = FrameClock();  // the first frame's time counts from here, not from the window's opening
    quitRequested = false;
    return kExitSuccess;
}

bool App::WindowFrame() {
    WindowLoop& l = *loop;
    if ((opened.frames > 0 && l.frame >= opened.frames) || quitRequested) return false;
    // A page waits for its next animation frame instead; it has no event to block on.
    const int waitMs = l.window->paused() && !MainLoop::kDrivenByPage ? 100 : 0;
    if (!l.window->PumpEvents(waitMs)) return false;
    if (l.window->paused()) {
        l.wasPaused = true;
        return true;
    }
    if (l.wasPaused) l.clock = FrameClock();  // the time spent away does not count
    l.wasPaused = false;
    Engine& engine = Engine::Get();
    // The browser paces a page's frames to the display; sleeping would only stall it.
    double delta = l.clock.Tick(MainLoop::kDrivenByPage ? 0 : engine.settings.targetFrameRate);
    l.stats.FrameBegin();
    l.frameBegan = FrameClock::Clock::now();
    const AudioSource* song = followSong ? followSong() : nullptr;
    delta = l.follower.Step(delta, engine.time(), song, l.display.seconds());
    // During a run nothing is rasterised on this thread: the pictures were made while loading.
    l.renderer->art().holdSizes = song != nullptr;
    // A run moves on every frame: no frame of it is compared with the one before.
    l.renderer->SkipUnchangedFrames(song == nullptr);
    ++l.frame;
    engine.Frame(delta);
    // F11 from the keyboard or a script, after the frame that saw it.
    if (Input::GetKeyDown(Key::F11)) l.window->ToggleFullscreen();
    return true;
}

int App::CloseWindow() {
    WindowLoop& l = *loop;
    Engine& engine = Engine::Get();
    l.renderer->Finish();  // the last frame handed over is shown: its row
    l.CollectShown();
    engine.render = nullptr;
    engine.Reset();
    return l.shotFailed ? kExitInput : kExitSuccess;
}

}  // namespace zuv
