#include "app/GameCommand.h"
#include "app/WindowFlags.h"
#include "scene/RunSong.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "app/GameWatch.h"
#include "gameplay/GAMEPLAY.h"
#include "platform/app/App.h"
#include "platform/app/Headless.h"
#include "platform/app/InputScript.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/ExitCode.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/io/Links.h"
#include "platform/io/Trace.h"
#include "play/PlayerController.h"
#include "progress/DATA.h"
#include "scene/Autoplay.h"
#include "scene/PointerQueue.h"
#include "scene/SplashScene.h"
#include "startup/ContentSettings.h"

using namespace zuv;

namespace {

GameOptions gameOptions;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zuvstepper: %s\n", message.c_str());
    return kExitInput;
}

// [SECTION] The session

// Everything that drives and watches the game from outside: the script, autoplay's pointer and
// the trace's watchers. The game itself knows nothing of it.
class Session {
public:
    explicit Session(const GameOptions& options) : options(options) {}

    InputScript script;
    bool scripted = false;

    // Step 1 of each frame, after the platform's input.
    void BeforeInput() {
        pointer.Deliver();
        if (scripted) script.BeforeInput();
    }

    // After each frame: the exit code once the session is over, else -1.
    int AfterFrame(double frameSeconds) {
        watch.AfterFrame();
        Trace::Flush();
        PlayerController* ball = PlayerController::instance;
        bool playing = ball && GAMEPLAY::instance && GAMEPLAY::instance->gameObject()->activeInHierarchy();
        if (options.autoplay && playing) autoplay.AfterFrame(*ball, frameSeconds);
        ++frames;
        if (scripted && script.failed()) return End("script-error", kExitScript);
        if (scripted && script.quitRequested()) return End("quit", kExitSuccess);
        if (maxSeconds() > 0 && Time::time() >= maxSeconds() - 1e-9) return End("max-seconds", kExitTimeLimit);
        if (options.frames > 0 && frames >= options.frames) return End("frames", kExitSuccess);
        return -1;
    }

    // The window was closed (or could not open): the session ends as the player left it.
    int Closed(int appCode) { return ended ? code : End("closed", appCode); }

private:
    double maxSeconds() const {
        if (options.maxSeconds > 0) return options.maxSeconds;
        return options.headless ? GameOptions::kHeadlessMaxSeconds : 0;
    }

    // The closing summary: what the store holds when the game ends.
    int End(const char* reason, int exitCode) {
        ended = true;
        code = exitCode;
        KeyValueStore& store = KeyValueStore::Instance();
        std::vector<int> unlocked;
        for (size_t id = 1; id <= DATA::listLevels.size(); ++id)
            if (store.GetInt("KEY_LEVEL" + std::to_string(id)) == 1) unlocked.push_back(static_cast<int>(id));
        Trace::Emit("summary", {{"reason", reason},
                                {"diamonds", store.GetInt("KEY_DIAMOND")},
                                {"stars", store.GetInt("KEY_STAR")},
                                {"unlocked", unlocked}});
        return exitCode;
    }

    const GameOptions& options;
    GameWatch watch;
    scene::PointerQueue pointer;
    scene::Autoplay autoplay{[this](scene::Autoplay::Phase phase, Vector2 at) { pointer.Push(phase, at); }};
    long long frames = 0;
    bool ended = false;
    int code = 0;
};

// [SECTION] Headless and window


int RunHeadless(Session& session, const GameOptions& options) {
    Headless::Install(options.dt, options.seed);
    AudioDevice::Open(true);
    Engine& engine = Engine::Get();
    engine.advanceAudio = AudioDevice::Advance;
    auto inject = engine.pollInput;  // the headless injector: starts the frame's input
    engine.pollInput = [&session, inject] {
        inject();
        session.BeforeInput();
    };
    engine.LoadSceneNow(scene::kSplashScene);
    if (session.scripted) session.script.Start();
    int code = -1;
    while (code < 0) {
        Headless::Frame();
        code = session.AfterFrame(options.dt);
    }
    if (!options.screenshot.empty() && !Headless::Screenshot(options.screenshot) && code == kExitSuccess)
        code = kExitInput;  // the reason is logged
    engine.Reset();
    engine.advanceAudio = nullptr;
    AudioDevice::Close();
    return code;
}

int RunWindow(Session& session, const GameOptions& options) {
    AppOptions app;
    app.startScene = scene::kSplashScene;
    app.frames = 0;  // the session counts frames and quits itself
    app.screenshot = options.screenshot;
    app.fullscreen = options.fullscreen;
    app.software = options.software;
    WindowFlags::Shared().ApplyTo(app);
    app.dataDir = options.dataDir;
    // The screenshot is taken by the app at frame `frames`; the session then ends one frame later.
    // A script without --frames ends the session itself: the shot is of its last frame, as headless.
    const bool shotAtEnd = !app.screenshot.empty() && options.frames <= 0 && session.scripted;
    if (shotAtEnd) app.screenshot.clear();
    if (!app.screenshot.empty()) app.frames = options.frames > 0 ? options.frames : 1;
    App window;
    window.followSong = scene::RunSong::Source;  // game time keeps to the heard song during a run
    // The window's pump fills Input before each frame; the session adds its own after it.
    Engine::Get().RegisterScene(scene::kSplashScene, [&session] {
        Random::Seed(gameOptions.seed);
        scene::BuildSplashScene();
        Engine::Get().pollInput = [&session] { session.BeforeInput(); };
        if (session.scripted) session.script.Start();
    });
    int code = -1;
    bool shotTaken = false;
    window.onFrameDrawn = [&] {
        if (code >= 0) {
            if (shotAtEnd && !shotTaken) window.Quit();  // the frame after the request drew it
            shotTaken = true;
            return;
        }
        code = session.AfterFrame(Time::deltaTime());
        if (code >= 0 && shotAtEnd)
            window.SaveScreenshot(options.screenshot);
        else if (code >= 0)
            window.Quit();
    };
    int appCode = window.Run(app);
    return code >= 0 ? code : session.Closed(appCode != kExitSuccess ? kExitInput : kExitSuccess);
}

}  // namespace

GameOptions& AddGameOptions(CLI::App& cli) {
    GameOptions& o = gameOptions;
    cli.add_option("--input", o.input, "Drive the game with this input script (JSON lines)")->check(CLI::ExistingFile);
    cli.add_option("--trace", o.trace, "Write the game's events as JSON lines to this file");
    cli.add_flag("--autoplay", o.autoplay, "Every run plays itself by dragging the pointer over each next tile");
    cli.add_option("--max-seconds", o.maxSeconds, "End with exit code 4 after this much game time")
        ->check(CLI::PositiveNumber);
    cli.add_option("--seed", o.seed, "Seed of the random choices (background sets)");
    cli.add_option("--content-url", o.contentUrl,
                   "Content server address ending in song_ (https:, http: on 127.0.0.1, or file:///folder/song_)");
    cli.add_option("--content-ca", o.contentCa, "Trust this CA file for the content server too");
    return o;
}

int RunGame(const GameOptions& options) {
    if (!options.dataDir.empty()) Files::SetDataDir(options.dataDir);
    zuv::Links::SetHeadless(options.headless);  // headless runs record links instead of opening them
    Result<ContentSettings> content = ContentSettings::Resolve(options.contentUrl, options.contentCa);
    if (!content) return Fail(content.error().message);
    ContentSettings::Use(*content);
    if (!Trace::Open(options.trace)) return Fail("cannot write the trace " + options.trace);
    int logListener = Log::AddListener([](std::string_view line) { Trace::Emit("log", {{"text", std::string(line)}}); });

    Session session(options);
    int code = kExitSuccess;
    if (!options.input.empty()) {
        int badStep = 0;
        Result<InputScript> script = InputScript::Load(options.input, &badStep);
        if (!script) {
            Trace::Emit("script-error", {{"step", badStep}, {"why", script.error().message}});
            std::fprintf(stderr, "zuvstepper: %s\n", script.error().message.c_str());
            code = kExitScript;
        } else {
            session.script = std::move(*script);
            session.scripted = true;
        }
    }
    if (code == kExitSuccess) {
        scene::RegisterGameScenes();
        code = options.headless ? RunHeadless(session, options) : RunWindow(session, options);
    }
    Log::RemoveListener(logListener);
    if (!Trace::Close()) return Fail("the trace " + options.trace + " could not be written");
    return code;
}
