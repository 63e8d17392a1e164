#include "platform/app/App.h"

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SongClock.h"
#include "platform/core/TimeLock.h"
#include "platform/core/Engine.h"
#include "platform/core/ExitCode.h"
#include "platform/io/Files.h"
#include "platform/io/Links.h"
#include "platform/core/FrameClock.h"
#include "platform/app/FrameStats.h"
#include "platform/app/Headless.h"
#include "platform/input/Input.h"
#include "platform/core/Log.h"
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
    Engine::Get().LoadSceneNow(options.startScene);
    if (Engine::Get().activeSceneName() == options.startScene) return true;
    Log::Line("app: no scene named " + options.startScene);
    return false;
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
            const double position = song ? song->GetTime() : 0.0;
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
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (std::getenv("MALLOC_ARENA_MAX") || (tunables && std::strstr(tunables, "arena_max"))) return;
    mallopt(M_ARENA_MAX, renderThread ? kRenderThreadHeaps : 1);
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
    return rendererName == "opengl" || rendererName == "opengles2" || rendererName == "opengles";
}

}  // namespace

int App::Run(const AppOptions& options) {
    if (!options.headless) ShareFewHeaps(!options.software);  // before any thread starts
    if (!options.dataDir.empty()) Files::SetDataDir(options.dataDir);
    // Headless, the device mixes in step with game time; in a window it plays on the sound card
    // (or, without one, runs silent and says so once).
    AudioDevice::Open(options.headless);
    // Headless runs (tests, scripted runs) record the links they would open instead of starting a
    // browser or the store.
    Links::SetHeadless(options.headless);
    int code = options.headless ? RunHeadless(options) : RunWindow(options);
    AudioDevice::Close();
    return code;
}

int App::RunHeadless(const AppOptions& options) {
    Headless::Install(options.dt);
    Engine::Get().advanceAudio = AudioDevice::Advance;
    if (!StartScene(options)) return kExitInput;
    long long frames = options.frames > 0 ? options.frames : kDefaultHeadlessFrames;
    Headless::Frames(static_cast<int>(frames));
    bool ok = options.screenshot.empty() || Headless::Screenshot(options.screenshot);
    Engine::Get().Reset();
    Engine::Get().advanceAudio = nullptr;
    return ok ? kExitSuccess : kExitInput;
}

int App::RunWindow(const AppOptions& options) {
    static const std::string kNoShot;
    WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.software = options.software;
    auto opened = Window::Open(windowOptions);
    if (!opened) {
        Log::Line(opened.error().message);
        return kExitInput;
    }
    Window& window = **opened;
    FrameStats stats;
    window.onPauseChanged = [this](bool paused) {
        AudioDevice::SetPaused(paused);  // a phone call must not end the run: everything waits
        if (onPauseChanged) onPauseChanged(paused);
    };
    const bool threaded = DrawOnRenderThread(window.rendererName());
    if (threaded) window.RendererOnItsOwnThread();
    Renderer renderer(window.renderer(), threaded ? Renderer::Replay::Thread : Renderer::Replay::InPlace,
                      threaded ? window.sdlWindow() : nullptr);
    renderer.art().rasteriseAhead = true;  // no frame waits for a picture to be made
    DisplayDelay display;
    FrameClock::Clock::time_point frameBegan{}, heldBegan{};
    long long shownFrames = 0;
    // A frame the render thread has shown since: its row, and how long it took to the screen.
    auto collectShown = [&] {
        const Renderer::Presented p = renderer.presented();
        if (p.frame == shownFrames) return;
        shownFrames = p.frame;
        display.Add(std::chrono::duration<double>(p.shown - heldBegan).count());
        stats.Shown(FrameStats::SinceProcessStart(p.shown), p.drawCpu, p.presentCpu,
                    std::chrono::duration<double>(p.shown - p.handed).count());
    };
    SongFollower follower;
    if (!options.frameStats.empty() && !stats.Open(options.frameStats, window.rendererName())) {
        Log::Line("app: cannot write the frame statistics " + options.frameStats);
        return kExitInput;
    }

    Engine& engine = Engine::Get();
    engine.Reset();
    Input::Clear();
    engine.pollInput = nullptr;  // the window's pump fills Input before each frame
    bool shotFailed = false;
    long long frame = 0;
    engine.render = [&] {
        renderer.Draw();
        stats.DrawEnd();
        const std::string& shot = !shotRequest.empty() ? shotRequest
                                  : options.frames > 0 && frame == options.frames ? options.screenshot
                                                                                  : kNoShot;
        if (!shot.empty()) {
            Status saved = renderer.SaveScreenshot(shot);
            shotRequest.clear();
            if (!saved) Log::Line(saved.error().message);
            shotFailed |= !saved.ok();
        }
        stats.PresentBegin();
        if (threaded) {
            renderer.Present();  // the frame before is shown by now
            stats.SubmitEnd();
            collectShown();
            stats.HandedOver(engine.time(), follower.distanceMs(), renderer.art().rasterisations(),
                             renderer.stats().drawCalls, renderer.stats().vertices);
            heldBegan = frameBegan;
        } else {
            window.Flush();
            stats.SubmitEnd();
            window.Present();
            stats.PresentEnd(engine.time(), follower.distanceMs(), renderer.art().rasterisations(),
                             renderer.stats().drawCalls, renderer.stats().vertices);
            display.Add(std::chrono::duration<double>(FrameClock::Clock::now() - frameBegan).count());
        }
        if (onFrameDrawn) onFrameDrawn();
    };
    if (!StartScene(options)) return kExitInput;

    FrameClock clock;
    bool wasPaused = false;
    quitRequested = false;
    while ((options.frames <= 0 || frame < options.frames) && !quitRequested) {
        if (!window.PumpEvents(window.paused() ? 100 : 0)) break;
        if (window.paused()) {
            wasPaused = true;
            continue;
        }
        if (wasPaused) clock = FrameClock();  // the time spent away does not count
        wasPaused = false;
        double delta = clock.Tick(engine.settings.targetFrameRate);
        stats.FrameBegin();
        frameBegan = FrameClock::Clock::now();
        const AudioSource* song = followSong ? followSong() : nullptr;
        delta = follower.Step(delta, engine.time(), song, display.seconds());
        // During a run nothing is rasterised on this thread: the pictures were made while loading.
        renderer.art().holdSizes = song != nullptr;
        ++frame;
        engine.Frame(delta);
    }
    renderer.Finish();  // the last frame handed over is shown: its row
    collectShown();
    engine.render = nullptr;
    engine.Reset();
    return shotFailed ? kExitInput : kExitSuccess;
}

}  // namespace zuv
