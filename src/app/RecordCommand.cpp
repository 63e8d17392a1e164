/*
 * Adds the command that runs the level recorder and turns its outcome into an exit code. Parsing
 * fills one shared set of options, then a callback reads and checks the song, folders and scripts,
 * and hands a session object to either the headless or the window runner. The session builds the
 * recorder scene, feeds it scripted keys by game time and decides after each frame whether to go
 * on. Settings reach the recorder when its scene is built; news of its end and of failed writes
 * comes back through two callbacks that set flags in the session.
 */
#include "app/RecordCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/WindowFlags.h"
#include "authoring/GMS_CREATE.h"
#include "authoring/SongFile.h"
#include "platform/app/App.h"
#include "platform/app/CommandLine.h"
#include "platform/app/Headless.h"
#include "platform/app/InputScript.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/ExitCode.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/io/DataFolderLock.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/Resources.h"
#include "platform/io/Trace.h"
#include "progress/DATA.h"
#include "scene/RecorderScene.h"
#include "session/HeadlessRun.h"
#include "session/WindowRun.h"

using namespace zuv;

namespace {

// Zero or an empty string stands for an option that was not given, so the code tests for those
// values before using most of these fields.
struct Options {
    std::string song;
    int level = 0;
    float speed = 0;
    std::string outDir = ".";
    std::string keys;
    std::string input;
    bool headless = false;
    double dt = 1.0 / 60.0;
    double maxSeconds = 0;
    std::string trace;
    std::string dataDir;
    std::string screenshot;
    int frames = 0;
};

// Has to outlive AddRecordCommand: the parser writes into these fields after that function has
// returned, and Run and the session read them later.
Options options;  // the command line's

// One key press at a game time in seconds. ReadScript lets through times of 0 or more, none
// earlier than the one before.
struct ScriptKey {
    double t;
    Key key;
};

// Reports a problem on standard error and gives back the exit code for unusable input, so callers
// can return it directly.
int Fail(const std::string& message) {
    std::fprintf(stderr, "record: %s\n", message.c_str());
    return kExitInput;
}

// [SECTION] The key script

Key KeyNamed(const std::string& name) {
    // Counts from Key::A, so the letters in Key must stay consecutive: "C" is 2 past 'A' and
    // becomes Key::A + 2. Lower case gives the same keys.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'A'));
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'a'));
    if (name == "Space" || name == "space") return Key::Space;
    if (name == "Escape" || name == "escape" || name == "Esc") return Key::Escape;
    return Key::None;
}

// JSON lines {"t": seconds of game time, "key": "A"}, in time order; blank lines are skipped.
std::string ReadScript(const std::string& path, std::vector<ScriptKey>& out) {
    Result<std::string> text = Files::ReadText(path);
    if (!text) return text.error().message;
    size_t start = 0;
    int line = 0;
    // The "<=" lets a last row without a newline through, and an empty file passes once with a
    // blank row, giving no keys and no error.
    while (start <= text->size()) {
        size_t end = text->find('\n', start);
        // Without this, the step to end + 1 would wrap round to 0 at the last row and the loop
        // would start again from the top.
        if (end == std::string::npos) end = text->size();
        std::string row = text->substr(start, end - start);
        start = end + 1;
        ++line;
        if (row.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string where = path + " line " + std::to_string(line);
        // Read with nlohmann directly: the times are needed in double, as the game's clock keeps them.
        nlohmann::json step = nlohmann::json::parse(row, nullptr, false);
        // The parse call returns a discarded value instead of throwing. The object test must come
        // before the lookups below, which throw on other kinds of value; on an object they insert
        // null for a missing member, so a missing "t" or "key" ends in the messages below.
        if (step.is_discarded() || !step.is_object()) return where + ": not a JSON object";
        const nlohmann::json& t = step["t"];
        Key key = step["key"].is_string() ? KeyNamed(step["key"].get<std::string>()) : Key::None;
        if (!t.is_number() || t.get<double>() < 0)
            return where + ": \"t\" must be a number of seconds, 0 or more";
        if (key == Key::None) return where + ": \"key\" must be a letter, \"Space\" or \"Escape\"";
        double at = t.get<double>();
        // Equal times are allowed; such keys go out in the same frame, in file order.
        if (!out.empty() && at < out.back().t) return where + ": the steps must be in time order";
        out.push_back({at, key});
    }
    // An empty string means success. After an error, the steps read before the bad line are still
    // in the output vector.
    return {};
}

// Presses each key in the first frame whose game time reaches its "t".
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptKey> keys) : keys(std::move(keys)) {}
    // Headless: before the frame that will end at `frameEnd`.
    void Before(double frameEnd) {
        while (next < keys.size() && keys[next].t <= frameEnd + 1e-9) Headless::KeyPress(keys[next++].key);
    }
    // Window: in the frame's input step, after the window's own events.
    void Deliver(double now) {
        while (next < keys.size() && keys[next].t <= now + 1e-9) Input::KeyDown(keys[next++].key);
    }
    // The last entry is the latest because the script is in time order. With no keys this is 0, so
    // a headless session without --max-seconds starts with a limit of 1 second.
    double LastTime() const { return keys.empty() ? 0 : keys.back().t; }

private:
    std::vector<ScriptKey> keys;
    // Index of the first key not yet sent. It only moves forward, so no key is sent twice.
    size_t next = 0;
};

// [SECTION] The run

// The recorder with its song, driven by the key script and the input script.
class Session : public session::RunSession {
public:
    Session(const Options& options, std::shared_ptr<AudioClip> song, std::vector<ScriptKey> keys)
        : options(options), song(std::move(song)), keys(std::move(keys)) {}

    // --input: the game's own script format drives the recorder.
    InputScript input;
    // Set before the run starts, together with the loaded script, because Build starts the script
    // only when this is true.
    bool scripted = false;
    bool writeFailed = false;  // a recording or map was not written: the session did not do its work

    bool Build(bool headless) override {
        this->headless = headless;
        scene::RecorderScene::Settings settings;
        settings.level = options.level;
        settings.speed = options.speed;
        settings.song = song;
        settings.outDir = options.outDir;
        recorder = scene::RecorderScene::Build(settings);
        recorder->onEnd = [this] { ended = true; };
        recorder->onWriteFailed = [this] { writeFailed = true; };
        if (scripted) input.Start();
        // Without an Escape the session ends a second after the script's last key.
        limit = options.maxSeconds > 0 ? options.maxSeconds : keys.LastTime() + 1.0;
        // AfterFrame presses keys for the frame that follows it, so the first frame's keys must be
        // pressed here. With the clock at 0 and a frame of 0.25 s, a key at 0.2 goes down now.
        if (headless) keys.Before(Time::time() + options.dt);
        return true;
    }

    void BeforeInput() override {
        if (!headless) keys.Deliver(Time::time());
        if (scripted) input.BeforeInput();
    }

    int AfterFrame(double) override {
        // Success here just stops the run; Finish turns a failed script into its own exit code.
        if (scripted && (input.quitRequested() || input.failed())) return kExitSuccess;
        if (!headless)
            return ended ? kExitSuccess : kGoOn;  // a window runs until the recorder ends or is closed
        // While the input script is still running, the limit stays at least a second ahead: at 7.0
        // s it becomes 8.0 unless it is already later. The session therefore gets about a second
        // after the script's end. An explicit --max-seconds is never extended.
        if (scripted && options.maxSeconds <= 0 && !input.finished())
            limit = std::max(limit, Time::time() + 1.0);
        if (ended || Time::time() >= limit) return kExitSuccess;
        // Comes after the end test, so no key is pressed for a frame that will not run.
        keys.Before(Time::time() + options.dt);
        return kGoOn;
    }

    // Closing the window destroys the recorder, which keeps the recording; headless, it is ended here.
    int Finish(const session::RunEnd& end) override {
        if (headless && !ended) recorder->EndRecording();
        // An error code from the application wins over a failed script.
        if (end.appCode != 0) return end.appCode;
        return scripted && input.failed() ? kExitScript : kExitSuccess;
    }

private:
    const Options& options;
    std::shared_ptr<AudioClip> song;
    ScriptPlayer keys;
    bool headless = false;
    // Set by Build. Finish uses it only in headless runs, since closing a window destroys the
    // recorder.
    GMS_CREATE* recorder = nullptr;
    bool ended = false;
    double limit = 0;  // headless: the game time the session ends at
};

session::RunOptions HarnessOptions(const Options& command) {
    session::RunOptions run;
    run.dt = command.dt;
    AppOptions& app = run.window;
    app.startScene = scene::RecorderScene::kName;
    app.dataDir = command.dataDir;
    WindowFlags::Shared().ApplyTo(app);
    app.frames = command.frames;
    app.screenshot = command.screenshot;
    // A screenshot is taken at the frame given by --frames, so when that is left at 0 the first
    // frame is used.
    if (!app.screenshot.empty() && app.frames == 0) app.frames = 1;
    return run;
}

int Run() {
    std::shared_ptr<AudioClip> song;  // --song, read before the session
    if (!options.song.empty()) {
        Result<std::shared_ptr<AudioClip>> opened = SongFile::Open(options.song);
        if (!opened) return Fail(opened.error().message);
        song = *opened;
    }
    // Must precede the lock, which is taken on whatever folder Files::DataDir() then returns.
    if (!options.dataDir.empty()) Files::SetDataDir(options.dataDir);
    if (std::string held = DataFolderLock::Hold(Files::DataDir()); !held.empty()) return Fail(held);
    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (ec) return Fail("cannot make the folder " + options.outDir + ": " + ec.message());
    std::vector<ScriptKey> keys;
    if (!options.keys.empty())
        if (std::string why = ReadScript(options.keys, keys); !why.empty()) return Fail(why);
    if (!Trace::Open(options.trace)) return Fail("cannot write the trace " + options.trace);
    // The session lives here, so that its script stops listening to the trace before the
    // process's statics go.
    Session session(options, std::move(song), std::move(keys));
    if (!options.input.empty()) {
        int badStep = 0;
        Result<InputScript> loaded = InputScript::Load(options.input, &badStep);
        // The trace is already open, so the failure is recorded there and the trace closed. The
        // code returned by Fail is dropped in favour of the one for script errors.
        if (!loaded) {
            Trace::Emit("script-error", {{"step", badStep}, {"why", loaded.error().message}});
            Trace::Close();
            Fail(loaded.error().message);
            return kExitScript;
        }
        session.input = std::move(*loaded);
        session.scripted = true;
    }
    int logListener = Log::AddListener([](std::string_view line) {
        if (Trace::On()) Trace::Emit("log", {{"text", std::string(line)}});
    });
    // The recorder asks the progress store to parse the catalogue, as the game has it packed.
    if (Result<std::string> catalogue = Resources::LoadText("Level")) DATA::strData = std::move(*catalogue);
    session::RunOptions run = HarnessOptions(options);
    int code = options.headless ? session::RunHeadless(session, run) : session::RunWindow(session, run);
    // Removed before the trace closes, so no log line is sent to a closed trace.
    Log::RemoveListener(logListener);
    if (!Trace::Close()) return Fail("the trace " + options.trace + " could not be written");
    // Read after the run has ended, so it includes write failures reported while it was closing. A
    // run that already failed keeps its own code.
    if (session.writeFailed && code == kExitSuccess)
        return Fail("a recording or level map could not be written (see the log above)");
    return code;
}

}  // namespace

void AddRecordCommand(CLI::App& app) {
    CLI::App* cmd =
        app.add_subcommand("record", "Lay a level's tiles to a song from the keyboard, and export its map");
    cmd->add_option("--song", options.song, "the song to record against (Ogg Vorbis)")
        ->check(CLI::ExistingFile);
    cmd->add_option("--level", options.level, "the level being made; K loads the recording of the next one")
        ->required()
        ->check(CLI::NonNegativeNumber);
    cmd->add_option("--speed", options.speed,
                    "forward speed while recording, units per second (the level's speed)")
        ->required()
        ->check(CLI::Range(100.0f, 10000.0f));
    // Needs no existence check, because Run creates the folder.
    cmd->add_option("--out-dir", options.outDir, "folder for the recordings and the exported level maps");
    cmd->add_option("--keys", options.keys, "a key script: JSON lines {\"t\": seconds, \"key\": \"A\"}")
        ->check(CLI::ExistingFile);
    cmd->add_option("--input", options.input, "drive the recorder with the game's input script (JSON lines)")
        ->check(CLI::ExistingFile);
    cmd->add_flag("--headless", options.headless,
                  "no window or sound device; fixed clock, as fast as it goes");
    cmd->add_option("--dt", options.dt, "frame time in seconds (headless)")->check(CLI::Range(0.001, 0.25));
    // Zero is refused here, which leaves it free to mean that no limit was given.
    cmd->add_option("--max-seconds", options.maxSeconds, "headless: end the session at this game time")
        ->check(CLI::PositiveNumber);
    cmd->add_option("--trace", options.trace,
                    "write the session's events as JSON lines to this file (- for standard output)");
    zuv::CommandLine::NotEmpty(cmd->add_option("--data-dir", options.dataDir, "folder for the game's store"));
    cmd->add_option("--screenshot", options.screenshot,
                    "window: save a picture of frame --frames, then close");
    cmd->add_option("--frames", options.frames, "window: close after this many frames")
        ->check(CLI::NonNegativeNumber);
    WindowFlags::AddTo(*cmd);
    cmd->callback([] { CommandLine::End(Run()); });
}
