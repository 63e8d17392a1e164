#include "app/PlayMapCommand.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/WindowFlags.h"
#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "authoring/MapCheck.h"
#include "authoring/SongFile.h"
#include "gameplay/GAMEPLAY.h"
#include "import/MySongs.h"
#include "platform/app/App.h"
#include "platform/app/CommandLine.h"
#include "platform/app/Headless.h"
#include "platform/app/InputScript.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ExitCode.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/io/DataFolderLock.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/KeyValueStore.h"
#include "platform/io/Resources.h"
#include "platform/io/Trace.h"
#include "platform/ui/Button.h"
#include "play/InfoNode.h"
#include "play/PlayerController.h"
#include "play/SpawnNode.h"
#include "progress/DATA.h"
#include "scene/DownloadPanels.h"
#include "scene/PlayWorld.h"
#include "scene/RunManagers.h"
#include "scene/RunSong.h"
#include "session/Autoplay.h"
#include "session/MusicWatch.h"
#include "session/RunObserver.h"
#include "session/RunToEnd.h"
#include "startup/ASSETBUNDLE.h"
#include "startup/ContentSettings.h"
#include "startup/LevelSource.h"

using namespace zuv;

namespace {

struct Options {
    int level = 0;
    std::string map;
    int speed = 0;
    std::string song;
    bool autoplay = false;
    bool headless = false;
    double dt = 1.0 / 60.0;
    std::string dataDir;
    std::string contentUrl;
    std::string contentCa;
    std::string trace;
    std::string screenshot;
    std::string screenshotPanel;
    int frames = 0;
    unsigned seed = 1;
    bool seedGiven = false;
    std::string input;
};

Options options;  // the command line's

int Fail(const std::string& message, int code = kExitInput) {
    std::fprintf(stderr, "play-map: %s\n", message.c_str());
    return code;
}

// [SECTION] Setting up the level

// A designer's map is checked before the run; the level source then has the spawner read it
// where it is, as level `id`, at the given speed.
std::string CheckDesignerMap(const Options& options) {
    Result<std::string> text = Files::ReadText(options.map);
    if (!text) return text.error().message;
    if (options.speed <= 0) return "--map needs --speed (units per second, e.g. 1000)";
    // What the map check finds, before the run: the designer sees what to fix.
    MapCheck check;
    check.speed = static_cast<float>(options.speed);
    for (const MapFinding& f : check.CheckText(*text).findings)
        Log::Line("play-map: " + options.map + ": " + f.Line());
    return {};
}

// --song, handed to the music player as the song delivery hands a level's song before the level is
// built. A designer's map without one plays silently.
void HandOverSong(const std::shared_ptr<AudioClip>& song) {
    MUSIC::instance->LoadMusicPlay(song);
}

// [SECTION] The run

// One run of the level: its world, and what watches and plays it after every frame.
class Session : public session::RunSession {
public:
    Session(const Options& options, int id) : options(options), id(id) {}

    InputScript script;               // --input: drives the run like a player
    std::shared_ptr<AudioClip> song;  // --song, opened before the run
    bool scripted = false;

    bool Build(bool headless) override {
        if (!headless) {
            // A window shows another background set each launch; --seed repeats one.
            Random::Seed(options.seedGiven ? options.seed : static_cast<unsigned>(std::random_device{}()));
        }
        unplayable = BuildLevel(headless);
        if (!unplayable.empty()) return false;
        if (scripted) script.Start();
        return true;
    }

    void BeforeInput() override {
        if (scripted) script.BeforeInput();
    }

    int AfterFrame(double frameSeconds) override {
        if (!WatchRun(frameSeconds)) return kExitSuccess;
        // Headless, --frames or the panel's screenshot stops the run where it stands.
        if (options.headless && (shotDue || (options.frames > 0 && ++frames >= options.frames))) {
            stoppedEarly = true;
            return kExitSuccess;
        }
        return kGoOn;
    }

    // True once the panel asked for by --screenshot-panel has settled on screen.
    bool ScreenshotDue() const override { return shotDue; }

    int Finish(const session::RunEnd& end) override {
        if (!end.built) return Fail(unplayable);
        if (end.code == kGoOn) stoppedEarly = true;  // the window's frames or its panel's picture ended it
        int code = Summary();
        if (!end.shotWritten && code == kExitSuccess)
            code = Fail("the screenshot " + options.screenshot + " could not be written");
        return end.appCode != 0 ? end.appCode : code;
    }

private:
    // Builds the managers and the play world and hands the song over; the level is spawned after
    // the first frame. What the start-up, the menu and the song delivery do when a level is
    // chosen. Empty, or why the level cannot be played.
    std::string BuildLevel(bool headlessAudio) {
        GameObject* managers =
            scene::BuildRunManagers(headlessAudio);  // the progress store gets its catalogue from the scene
        if (DATA::listLevels.empty()) DATA::getJsonDataLevel();
        MySongs::Load();  // the player's own songs play like catalogue levels
        if (!options.map.empty()) {
            if (std::string why = CheckDesignerMap(options); !why.empty()) return why;
        } else if (!DATA::FindLevel(id)) {
            return "there is no level " + std::to_string(id) + " in the catalogue (" +
                   std::to_string(DATA::listLevels.size()) + " levels) or among the songs imported into " +
                   Files::DataDir();
        }
        LevelSource::UseDesigner({id, options.map, options.speed, options.song});
        // A catalogue level's song comes through the song delivery (packed, cached or downloaded);
        // a designer's map brings its own.
        const bool delivered = LevelSource::SongOf(id) != LevelSource::Song::Designer;
        if (!delivered) HandOverSong(song);
        world = scene::BuildPlayWorld();
        if (delivered) {
            delivery = scene::BuildSongDelivery(managers, *world.screen, nullptr);
            delivery->onHome = [this] { result = "home"; };
        }
        observer.TraceScores();
        built = true;
        return {};
    }

    // After each frame; false once the run is over: the results panel was left for home (or the
    // level could not be built and the screen went back at once).
    bool WatchRun(double frameSeconds) {
        if (!built) return false;
        if (!spawned) {  // once the spawner has had its first-activation step
            spawned = true;
            if (delivery)
                delivery->DownLoadLevel(id);  // spawns the level once the song is at hand
            else
                SpawnNode::instance->SpawnLevel(id);
        }
        if (readyAt < 0 && SpawnNode::instance->MapSpawn) readyAt = Time::time();
        // Headless without a script, nobody can press retry or home on the error panel.
        if (options.headless && !scripted && result.empty() && delivery && delivery->ErrorNetwork &&
            delivery->ErrorNetwork->activeSelf())
            result = "download-error";
        PlayerController& ball = *PlayerController::instance;
        bool armed = session::RunObserver::Armed(ball);
        if (armed && !wasArmed) Trace::Emit("ready", {{"screen", "run"}});
        wasArmed = armed;
        observer.AfterFrame(ball, *world.screen);
        score = world.screen->iScore;  // kept: the window's loop clears the scene before the summary
        stars = world.screen->iStar;
        if (ball.numNode > 0 && handOverTime < 0) {
            // Read once, at the hand-over: going home destroys the tiles while the ball still counts
            // them, and a last tile at y = 0 cannot be told from a time not read yet.
            handOverTime = Time::time();
            const ObjectRef<InfoNode>& last = ball.lstInfoNode.back();
            if (last && PlayerController::speedMove > 0)
                lastTileTime = last->oldPos / PlayerController::speedMove;
        }
        if (options.autoplay) autoplay.AfterFrame(ball, frameSeconds);
        music.AfterFrame();
        WatchPanels();
        if (result == "download-error" || result == "home") return false;
        if (!world.screen->gameObject()->activeSelf()) {
            if (handOverTime < 0) result = "error";  // the level was never built
            return false;
        }
        // Headless, nobody can tap: give up a while after the level is ready. A song may take its
        // time to download, and a long map a while to build (a tile every 0.002 s), so the wait
        // counts from the hand-over. A window waits for its player as long as the player likes.
        double limit = observer.startTime >= 0 ? observer.startTime + lastTileTime + 30.0
                       : handOverTime >= 0     ? handOverTime + 30.0
                       : readyAt >= 0          ? readyAt + kBuildAllowance
                                               : Time::time() + 1.0;
        if (options.headless && Time::time() > limit) {
            timedOut = true;
            return false;
        }
        if (scripted && script.failed()) {
            result = "script-error";
            return false;
        }
        if (scripted && script.quitRequested()) {
            if (result.empty()) result = "quit";
            scriptQuit = true;
            return false;
        }
        return true;
    }

    // Writes the summary; the process exit code.
    int Summary() {
        std::string shown = timedOut ? "timeout" : result.empty() ? "unfinished" : result;
        int diamonds = KeyValueStore::Instance().GetInt("KEY_DIAMOND");  // the balance the player keeps
        Trace::Emit("summary",
                    {{"score", score}, {"stars", stars}, {"result", shown}, {"diamonds", diamonds}});
        bool traced = Trace::Close();
        if (result == "error")
            return Fail("level " + std::to_string(id) + " could not be built (see the log above)");
        if (timedOut) return Fail("the run did not end in its time (no --autoplay?)", kExitTimeLimit);
        if (result == "download-error" || result == "home")
            return Fail("the song of level " + std::to_string(id) +
                        " could not be delivered (see the log above)");
        if (result == "script-error") return kExitScript;
        std::printf("play-map: level %d, %s, score %d, stars %d\n", id, shown.c_str(), score, stars);
        if (!traced) return Fail("the trace " + options.trace + " could not be written");
        if (stoppedEarly || scriptQuit)
            return kExitSuccess;  // --frames or the script ended a run still going
        return result == "win" ? kExitSuccess : kExitLost;
    }

    // A panel of the screen and how long it has been open.
    struct PanelWatch {
        double openedAt = -1;
        bool acted = false;  // autoplay has pressed its button
    };

    // The end of each run as the panels show it, and what autoplay presses there: it declines the
    // continue offer and closes the win panel after 2 s, and goes home from the results once their
    // count-up is over.
    void WatchPanels() {
        GAMEPLAY& g = *world.screen;
        double offer = Since(offerPanel, g.CONTINUES), win = Since(winPanel, g.WINNER),
               results = Since(resultsPanel, g.ENDGAME);
        if (offer == 0) result = "miss";
        if (win == 0) result = "win";
        if (options.autoplay) {
            if (offer >= 2) Press(offerPanel, "CONTINUES/Button_Nothank");
            if (win >= 2 && g.ButtonXWin && g.ButtonXWin->activeSelf()) Press(winPanel, "WINNER/ButtonXWin");
            if (results >= 5) Press(resultsPanel, "ENDGAME/ButtonHome");
        }
        // Screenshots wait for the panel's animations: the pop-in, the stars and the count-up.
        const std::string& shot = options.screenshotPanel;
        shotDue = (shot == "CONTINUES" && offer >= 1) || (shot == "WINNER" && win >= 1) ||
                  (shot == "ENDGAME" && results >= 3.5);
    }

    // Seconds since the panel opened (0 on the frame it did), or -1 while it is closed.
    static double Since(PanelWatch& watch, const ObjectRef<GameObject>& panel) {
        if (!panel || !panel->activeInHierarchy()) {
            watch.openedAt = -1;
            watch.acted = false;
            return -1;
        }
        if (watch.openedAt < 0) watch.openedAt = Time::time();
        return Time::time() - watch.openedAt;
    }

    // Presses a button of the screen once per opening of its panel, as a finger would.
    void Press(PanelWatch& watch, const char* path) {
        if (watch.acted) return;
        watch.acted = true;
        GameObject* object = world.screen->gameObject()->Find(path);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        if (button) button->Click();
    }

    const Options& options;
    int id;
    std::string unplayable;  // why the level could not be built
    scene::PlayWorld world;
    session::RunObserver observer;
    session::Autoplay autoplay{zuv::Headless::Pointer};
    session::MusicWatch music{true};  // a designer's map without a song is silent, and says nothing
    std::string result;               // how the last run ended: "win", "miss", or "error" when there was none
    double lastTileTime = 0;
    double handOverTime = -1;                         // game time when the ball got the level's tiles
    static constexpr double kBuildAllowance = 600.0;  // game seconds for a level to be built at all
    int score = 0, stars = 0;
    bool built = false;
    bool spawned = false;
    bool timedOut = false;
    bool scriptQuit = false;    // the input script ended the run
    bool stoppedEarly = false;  // --frames, the panel's picture or the window ended a run still going
    long long frames = 0;       // headless frames run
    bool shotDue = false;
    bool wasArmed = false;
    PanelWatch offerPanel, winPanel, resultsPanel;
    ASSETBUNDLE* delivery = nullptr;
    double readyAt = -1;  // game time the level's tiles began to appear
};

session::RunOptions HarnessOptions(const Options& command) {
    session::RunOptions run;
    run.dt = command.dt;
    run.seed = command.seed;
    run.screenshot = command.screenshot;
    run.followSong = true;
    AppOptions& app = run.window;
    app.startScene = "PlayMap";
    app.frames = command.frames;
    app.dataDir = command.dataDir;
    WindowFlags::Shared().ApplyTo(app);
    // A panel's picture is taken when the session sees the panel settled, else the app's at --frames.
    if (command.screenshotPanel.empty()) app.screenshot = command.screenshot;
    if (!app.screenshot.empty() && app.frames == 0) app.frames = 1;
    return run;
}

int Run() {
    if (options.level <= 0 && options.map.empty()) return Fail("give --level N or --map FILE --speed S");
    if (!options.screenshotPanel.empty() && options.screenshot.empty())
        return Fail("--screenshot-panel needs --screenshot FILE");
    std::shared_ptr<AudioClip> song;
    if (!options.song.empty()) {
        Result<std::shared_ptr<AudioClip>> opened = SongFile::Open(options.song);
        if (!opened) return Fail(opened.error().message);
        song = *opened;
    }
    if (!options.dataDir.empty()) Files::SetDataDir(options.dataDir);
    if (std::string held = DataFolderLock::Hold(Files::DataDir()); !held.empty()) return Fail(held);
    Result<ContentSettings> content = ContentSettings::Resolve(options.contentUrl, options.contentCa);
    if (!content) return Fail(content.error().message);
    ContentSettings::Use(*content);

    if (!Trace::Open(options.trace)) return Fail("cannot write the trace " + options.trace);
    int logListener = Log::AddListener([](std::string_view line) {
        Trace::Emit("log", {{"text", std::string(line)}});
    });
    if (options.headless && !options.screenshot.empty() && options.frames == 0) options.frames = 1;
    const int id = options.level > 0 ? options.level : 1;
    auto session = std::make_shared<Session>(options, id);
    session->song = std::move(song);

    if (!options.input.empty()) {
        int badStep = 0;
        Result<InputScript> loaded = InputScript::Load(options.input, &badStep);
        if (!loaded) {
            Trace::Emit("script-error", {{"step", badStep}, {"why", loaded.error().message}});
            std::fprintf(stderr, "play-map: %s\n", loaded.error().message.c_str());
            Log::RemoveListener(logListener);
            Trace::Close();
            return kExitScript;
        }
        session->script = std::move(*loaded);
        session->scripted = true;
    }
    session::RunOptions run = HarnessOptions(options);
    return session::RunToEnd(std::move(session), std::move(run), options.headless, [logListener](int code) {
        Log::RemoveListener(logListener);
        LevelSource::ForgetDesigner();
        return code;
    });
}

}  // namespace

void AddPlayMapCommand(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand("play-map", "Play one level map straight away (designers, tests)");
    cmd->add_option("--level", options.level, "catalogue level (or imported song) to play, with its song")
        ->check(CLI::PositiveNumber);
    cmd->add_option("--map", options.map, "a designer's level map file")->check(CLI::ExistingFile);
    cmd->add_option("--speed", options.speed, "speed for --map, units per second")
        ->check(CLI::Range(100, 10000));
    cmd->add_option("--song", options.song, "song for --map (Ogg Vorbis)")->check(CLI::ExistingFile);
    cmd->add_flag("--autoplay", options.autoplay, "play by dragging the pointer over each next tile");
    cmd->add_flag("--headless", options.headless,
                  "no window or sound device; fixed clock, as fast as it goes");
    cmd->add_option("--dt", options.dt, "frame time in seconds (headless)")->check(CLI::Range(0.001, 0.25));
    zuv::CommandLine::NotEmpty(
        cmd->add_option("--data-dir", options.dataDir, "folder for this run's store and cache"));
    cmd->add_option(
        "--content-url", options.contentUrl,
        "content server address ending in song_ (https:, http: on 127.0.0.1, or file:///folder/song_)");
    cmd->add_option("--content-ca", options.contentCa, "trust this CA file for the content server too");
    cmd->add_option("--trace", options.trace,
                    "write the run's events as JSON lines to this file (- for standard output)");
    cmd->add_option("--screenshot", options.screenshot, "save a picture after --frames frames");
    cmd->add_option("--screenshot-panel", options.screenshotPanel,
                    "save --screenshot once this panel has settled, then stop")
        ->check(CLI::IsMember({"CONTINUES", "WINNER", "ENDGAME"}));
    cmd->add_option("--frames", options.frames, "stop after this many frames (and take the screenshot)")
        ->check(CLI::NonNegativeNumber);
    CLI::Option* seed =
        cmd->add_option("--seed", options.seed, "seed of the random choices (background set)");
    cmd->add_option("--input", options.input, "drive the run with this input script (JSON lines)")
        ->check(CLI::ExistingFile);
    WindowFlags::AddTo(*cmd);
    cmd->callback([seed] {
        options.seedGiven = seed->count() > 0;
        CommandLine::End(Run());
    });
}
