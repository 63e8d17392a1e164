/*
 * Runs one game session, headless or in a window, and turns the way it ended into an exit code.
 * RunGame prepares the data folder, content settings, trace and script, then passes a Session and
 * a closing function to session::RunToEnd. Frame by frame the Session advances the script, writes
 * to the trace and tests the end conditions. Its summary must be emitted before the closing
 * function shuts the trace. The Session keeps only a reference to its options, so they must
 * outlive the run.
 */
#include "app/GameCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "app/WindowFlags.h"
#include "gameplay/GAMEPLAY.h"
#include "platform/app/App.h"
#include "platform/app/Headless.h"
#include "platform/app/InputScript.h"
#include "platform/core/Engine.h"
#include "platform/core/ExitCode.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/io/DataFolderLock.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/io/Links.h"
#include "platform/io/Trace.h"
#include "play/PlayerController.h"
#include "progress/DATA.h"
#include "scene/RunSong.h"
#include "scene/SplashScene.h"
#include "session/Autoplay.h"
#include "session/GameWatch.h"
#include "session/RunToEnd.h"
#include "startup/ContentSettings.h"

using namespace zuv;

namespace {

// Static storage, because CLI11 writes to these fields during the parse, after AddGameOptions has
// returned.
GameOptions gameOptions;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zuvstepper: %s\n", message.c_str());
    return kExitInput;
}

// [SECTION] The session

// Everything that drives and watches the game from outside: the script, autoplay's pointer and
// the trace's watchers. The game itself knows nothing of it.
class Session : public session::RunSession {
public:
    explicit Session(const GameOptions& options) : options(options) {}

    // Meaningful only while scripted is true; RunGame sets the two together, and each use here
    // tests the flag first.
    InputScript script;
    bool scripted = false;

    bool Build(bool headless) override {
        if (headless) {
            Engine::Get().LoadSceneNow(scene::kSplashScene);
        } else {
            // Seeded before the scene is built, so that random choices made while building already
            // follow --seed.
            Random::Seed(options.seed);
            scene::BuildSplashScene();
        }
        if (scripted) script.Start();
        return true;
    }

    void BeforeInput() override {
        if (scripted) script.BeforeInput();
    }

    // The end tests run in order and the first match decides the code: a script that fails in the
    // very frame the time limit is reached ends as a script error. The frame is counted before the
    // tests, so --frames 1 ends after one frame.
    int AfterFrame(double frameSeconds) override {
        watch.AfterFrame();
        Trace::Flush();
        PlayerController* ball = PlayerController::instance;
        // Includes the null check of ball that the dereference in the autoplay call relies on.
        bool playing = ball && GAMEPLAY::instance && GAMEPLAY::instance->gameObject()->activeInHierarchy();
        if (options.autoplay && playing) autoplay.AfterFrame(*ball, frameSeconds);
        ++frames;
        if (scripted && script.failed()) return End("script-error", kExitScript);
        if (scripted && script.quitRequested()) return End("quit", kExitSuccess);
        // Summed frame times can fall just short of the limit: ten double steps of 0.1 give
        // 0.9999999999999999. The tolerance lets that count as 1 second instead of costing another
        // frame.
        if (maxSeconds() > 0 && Time::time() >= maxSeconds() - 1e-9)
            return End("max-seconds", kExitTimeLimit);
        if (options.frames > 0 && frames >= options.frames) return End("frames", kExitSuccess);
        return kGoOn;
    }

    int Finish(const session::RunEnd& end) override {
        // The window was closed (or could not open): the session ends as the player left it.
        if (end.code == kGoOn) return End("closed", end.appCode != kExitSuccess ? kExitInput : kExitSuccess);
        // A missing screenshot replaces only a success; a script error or a reached time limit
        // keeps its own code.
        if (!end.shotWritten && end.code == kExitSuccess) return kExitInput;  // the reason is logged
        return end.code;
    }

private:
    // An explicit limit wins in both modes. Without one, headless runs use a built-in limit, so
    // they cannot go on forever, while a window gets 0, which AfterFrame takes as no limit.
    double maxSeconds() const {
        if (options.maxSeconds > 0) return options.maxSeconds;
        return options.headless ? GameOptions::kHeadlessMaxSeconds : 0;
    }

    // The closing summary: what the store holds when the game ends.
    int End(const char* reason, int exitCode) {
        KeyValueStore& store = KeyValueStore::Instance();
        std::vector<int> unlocked;
        // Level ids start at 1, so three listed levels read KEY_LEVEL1 to KEY_LEVEL3; only a
        // stored value of exactly 1 counts as unlocked.
        for (size_t id = 1; id <= DATA::listLevels.size(); ++id)
            if (store.GetInt("KEY_LEVEL" + std::to_string(id)) == 1) unlocked.push_back(static_cast<int>(id));
        Trace::Emit("summary", {{"reason", reason},
                                {"diamonds", store.GetInt("KEY_DIAMOND")},
                                {"stars", store.GetInt("KEY_STAR")},
                                {"unlocked", unlocked}});
        return exitCode;
    }

    const GameOptions& options;
    session::GameWatch watch;
    session::Autoplay autoplay{zuv::Headless::Pointer};
    long long frames = 0;
};

// [SECTION] Headless and window

session::RunOptions HarnessOptions(const GameOptions& options, bool scripted) {
    session::RunOptions run;
    run.dt = options.dt;
    run.seed = options.seed;
    run.screenshot = options.screenshot;
    run.labelReport = options.labelReport;
    run.followSong = true;
    AppOptions& app = run.window;
    app.startScene = scene::kSplashScene;
    app.frames = 0;  // the session counts frames and quits itself
    app.screenshot = options.screenshot;
    app.fullscreen = options.fullscreen;
    app.software = options.software;
    WindowFlags::Shared().ApplyTo(app);
    app.dataDir = options.dataDir;
    // The screenshot is taken by the app at frame `frames`; the session then ends one frame later.
    // A script without --frames ends the session itself: the shot is of its last frame, as headless.
    run.shotAtEnd = !app.screenshot.empty() && options.frames <= 0 && scripted;
    // Clearing the window's path also skips the next line, so app.frames stays 0; run.screenshot
    // still holds the path for the shot at the end.
    if (run.shotAtEnd) app.screenshot.clear();
    // With --frames 120 the shot belongs to frame 120; with neither --frames nor a script it is
    // taken at frame 1.
    if (!app.screenshot.empty()) app.frames = options.frames > 0 ? options.frames : 1;
    return run;
}

}  // namespace

GameOptions& AddGameOptions(CLI::App& cli) {
    GameOptions& o = gameOptions;
    cli.add_option("--input", o.input, "Drive the game with this input script (JSON lines)")
        ->check(CLI::ExistingFile);
    cli.add_option("--trace", o.trace,
                   "Write the game's events as JSON lines to this file (- for standard output)");
    cli.add_flag("--autoplay", o.autoplay,
                 "Every run plays itself by dragging the pointer over each next tile");
    cli.add_option("--max-seconds", o.maxSeconds, "End with exit code 4 after this much game time")
        ->check(CLI::PositiveNumber);
    cli.add_option("--seed", o.seed, "Seed of the random choices (background sets)");
    cli.add_option(
        "--content-url", o.contentUrl,
        "Content server address ending in song_ (https:, http: on 127.0.0.1, or file:///folder/song_)");
    cli.add_option("--content-ca", o.contentCa, "Trust this CA file for the content server too");
    return o;
}

int RunGame(const GameOptions& options) {
    if (!options.dataDir.empty()) Files::SetDataDir(options.dataDir);
    // Hold returns an empty string on success and otherwise the reason. The data folder has to be
    // set before this, since the lock is taken on whatever Files::DataDir() gives now.
    if (std::string held = DataFolderLock::Hold(Files::DataDir()); !held.empty()) return Fail(held);
    zuv::Links::SetHeadless(options.headless);  // headless runs record links instead of opening them
    Result<ContentSettings> content = ContentSettings::Resolve(options.contentUrl, options.contentCa);
    if (!content) return Fail(content.error().message);
    ContentSettings::Use(*content);
    if (!Trace::Open(options.trace)) return Fail("cannot write the trace " + options.trace);
    int logListener = Log::AddListener([](std::string_view line) {
        Trace::Emit("log", {{"text", std::string(line)}});
    });

    auto session = std::make_shared<Session>(options);
    int code = kExitSuccess;
    // Loaded only once the trace is open, so that a bad step is recorded there as well as on
    // standard error.
    if (!options.input.empty()) {
        int badStep = 0;
        Result<InputScript> script = InputScript::Load(options.input, &badStep);
        if (!script) {
            Trace::Emit("script-error", {{"step", badStep}, {"why", script.error().message}});
            std::fprintf(stderr, "zuvstepper: %s\n", script.error().message.c_str());
            code = kExitScript;
        } else {
            session->script = std::move(*script);
            session->scripted = true;
        }
    }
    // Captures copies, not references, since RunToEnd is handed this function to call with the
    // run's code. The listener goes first, so no log line is sent to a closed trace. A failed
    // close overrides the run's own code, even a success.
    auto ending = [logListener, trace = options.trace](int runCode) {
        Log::RemoveListener(logListener);
        if (!Trace::Close()) return Fail("the trace " + trace + " could not be written");
        return runCode;
    };
    // A bad script leaves before any scene is registered, but still through ending, which removes
    // the listener and closes the trace.
    if (code != kExitSuccess) return ending(code);
    scene::RegisterGameScenes();
    // Built in its own statement because it reads session->scripted, and the next line moves
    // session away.
    session::RunOptions run = HarnessOptions(options, session->scripted);
    return session::RunToEnd(std::move(session), std::move(run), options.headless, ending);
}
