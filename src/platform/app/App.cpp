#include "platform/app/App.h"

#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SongClock.h"
#include "platform/core/TimeLock.h"
#include "platform/core/Engine.h"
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
class SongFollower {
public:
    double Step(double realSeconds, double gameTime, const AudioSource* song) {
        if (AudioDevice::IsHeadless()) return realSeconds;  // no card: nothing to follow
        if (frequency != AudioDevice::Frequency()) {
            frequency = AudioDevice::Frequency();
            clock.SetFrequency(frequency);
        }
        clock.SetLatency(AudioDevice::OutputLatency() + AudioDevice::LatencyOffset());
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
// peak of a level. Nothing allocates per frame, so one shared heap costs no waiting. A user's
// own setting wins.
void ShareOneHeap() {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (std::getenv("MALLOC_ARENA_MAX") || (tunables && std::strstr(tunables, "arena_max"))) return;
    mallopt(M_ARENA_MAX, 1);
}

}  // namespace

int App::Run(const AppOptions& options) {
    if (!options.headless) ShareOneHeap();  // before any thread starts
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
    if (!StartScene(options)) return 1;
    long long frames = options.frames > 0 ? options.frames : kDefaultHeadlessFrames;
    Headless::Frames(static_cast<int>(frames));
    bool ok = options.screenshot.empty() || Headless::Screenshot(options.screenshot);
    Engine::Get().Reset();
    Engine::Get().advanceAudio = nullptr;
    return ok ? 0 : 1;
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
        return 1;
    }
    Window& window = **opened;
    window.onPauseChanged = [this](bool paused) {
        AudioDevice::SetPaused(paused);  // a phone call must not end the run: everything waits
        if (onPauseChanged) onPauseChanged(paused);
    };
    Renderer renderer(window.renderer());
    renderer.art().rasteriseAhead = true;  // no frame waits for a picture to be made
    SongFollower follower;
    FrameStats stats;
    if (!options.frameStats.empty() && !stats.Open(options.frameStats, window.rendererName())) {
        Log::Line("app: cannot write the frame statistics " + options.frameStats);
        return 1;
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
        window.Flush();
        stats.SubmitEnd();
        window.Present();
        stats.PresentEnd(engine.time(), follower.distanceMs(), renderer.art().rasterisations(),
                         renderer.stats().drawCalls, renderer.stats().vertices);
        if (onFrameDrawn) onFrameDrawn();
    };
    if (!StartScene(options)) return 1;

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
        const AudioSource* song = followSong ? followSong() : nullptr;
        delta = follower.Step(delta, engine.time(), song);
        // During a run nothing is rasterised on this thread: the pictures were made while loading.
        renderer.art().holdSizes = song != nullptr;
        ++frame;
        engine.Frame(delta);
    }
    engine.render = nullptr;
    engine.Reset();
    return shotFailed ? 1 : 0;
}

}  // namespace zuv
