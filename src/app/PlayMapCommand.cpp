#include "app/PlayMapCommand.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "gameplay/GAMEPLAY.h"
#include "platform/AudioClip.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Headless.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "play/InfoNode.h"
#include "play/PlayerController.h"
#include "play/SpawnNode.h"
#include "progress/DATA.h"
#include "scene/Autoplay.h"
#include "scene/PlayWorld.h"
#include "scene/RunManagers.h"
#include "scene/RunObserver.h"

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
    std::string trace;
    std::string screenshot;
    int frames = 0;
    unsigned seed = 1;
};

Options options;

// [SECTION] Trace

// JSON lines, one event each, flushed at the end of the run.
class Trace {
public:
    bool Open(const std::string& path) {
        if (path.empty()) return true;
        out = std::make_unique<std::ofstream>(path, std::ios::trunc);
        return static_cast<bool>(*out);
    }
    void Line(const nlohmann::ordered_json& event) {
        if (out) *out << event.dump() << '\n';
    }
    bool Close() {
        if (!out) return true;
        out->flush();
        return static_cast<bool>(*out);
    }

private:
    std::unique_ptr<std::ofstream> out;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "play-map: %s\n", message.c_str());
    return 2;
}

// [SECTION] Setting up the level

// The catalogue the game ships with, unless the store has already read it.
void LoadCatalogue() {
    if (!DATA::listLevels.empty()) return;
    Result<std::string> text = Resources::LoadText("Level");
    if (!text) return;
    DATA::strData = *text;
    DATA::getJsonDataLevel();
}

// A designer's map is played as level `id`: its file joins the content as that level's map, ahead
// of the packaged one, and the catalogue record takes the given speed.
std::string InstallDesignerMap(int id) {
    Result<std::string> text = Files::ReadText(options.map);
    if (!text) return text.error().message;
    if (options.speed <= 0) return "--map needs --speed (units per second, e.g. 1000)";
    std::string root = Files::Join(Files::DataDir(), "play-map");
    std::error_code ec;
    std::filesystem::create_directories(Files::Join(root, "LevelData"), ec);
    Status written = Files::WriteText(Files::Join(root, "LevelData/Level_" + std::to_string(id) + ".json"), *text);
    if (!written) return written.error().message;
    std::vector<std::string> roots = Resources::ContentRoots();
    roots.insert(roots.begin(), root);
    Resources::SetContentRoots(roots);
    while (DATA::listLevels.size() < static_cast<size_t>(id))
        DATA::listLevels.emplace_back(static_cast<int>(DATA::listLevels.size()) + 1, "Designer map", "", options.speed,
                                      0, 0, false);
    DATA::listLevels[static_cast<size_t>(id - 1)].speed = options.speed;
    return {};
}

// The map's "type" of each record, for the trace (tiles do not keep it).
std::vector<int> MapTypes(int id) {
    std::vector<int> types;
    Result<std::string> text = Resources::LoadText("LevelData/Level_" + std::to_string(id));
    if (!text) return types;
    Result<Json> doc = Json::Parse(*text);
    if (!doc) return types;
    Json list = doc->Get("ListNote");
    for (size_t i = 0; i < list.Size(); ++i) types.push_back(list.At(i).GetInt("type"));
    return types;
}

// The level's song, as the song delivery hands it to the music player before the level is built.
// A run without its song still plays (silently), with a log line saying why.
void HandOverSong(int id) {
    std::shared_ptr<AudioClip> clip;
    if (!options.song.empty()) {
        Result<std::vector<uint8_t>> bytes = Files::ReadBytes(options.song);
        if (!bytes) {
            Log::Line(bytes.error().message);
        } else if (auto decoded = AudioClip::FromOgg(std::move(*bytes), options.song, true); !decoded) {
            Log::Line(options.song + ": " + decoded.error().message);
        } else {
            clip = *decoded;
        }
    } else if (options.map.empty()) {
        clip = scene::LoadSong("songs/song_" + std::to_string(id) + ".ogg");
    }
    MUSIC::instance->LoadMusicPlay(clip);
}

// Song play, pause, resume and stop, as the music source shows them after each frame.
class MusicWatch {
public:
    template <class Emit>
    void AfterFrame(Emit&& emit) {
        AudioSource* source = MUSIC::instance ? MUSIC::instance->auSource.get() : nullptr;
        if (!source) return;
        State now = source->IsPaused() ? State::Paused : source->IsPlaying() ? State::Playing : State::Stopped;
        if (now == state) return;
        const char* action = now == State::Paused    ? "pause"
                             : now == State::Stopped ? "stop"
                             : state == State::Paused ? "resume"
                                                      : "play";
        state = now;
        emit(action);
    }

private:
    enum class State { Stopped, Playing, Paused };
    State state = State::Stopped;
};

// [SECTION] The run

int Run() {
    if (options.level <= 0 && options.map.empty()) return Fail("give --level N or --map FILE --speed S");
    if (!options.headless) return Fail("this build plays headless only for now: add --headless");
    if (!options.dataDir.empty()) Files::SetDataDir(options.dataDir);

    Trace trace;
    if (!trace.Open(options.trace)) return Fail("cannot write the trace " + options.trace);
    int logListener = Log::AddListener([&trace](std::string_view line) {
        trace.Line({{"ev", "log"}, {"text", std::string(line)}});
    });
    struct Unlisten {
        int id;
        ~Unlisten() { Log::RemoveListener(id); }
    } unlisten{logListener};

    Headless::Install(options.dt, options.seed);
    LoadCatalogue();
    const int id = options.level > 0 ? options.level : 1;
    if (!options.map.empty()) {
        if (std::string why = InstallDesignerMap(id); !why.empty()) return Fail(why);
    } else if (static_cast<size_t>(id) > DATA::listLevels.size()) {
        return Fail("there is no level " + std::to_string(id) + " in the catalogue (" +
                    std::to_string(DATA::listLevels.size()) + " levels)");
    }

    scene::BuildRunManagers(options.headless);
    HandOverSong(id);
    scene::PlayWorld world = scene::BuildPlayWorld();
    Headless::Frame();  // first-activation steps

    std::string result;
    world.screen->onRunOver = [&result](std::string_view r) { result = std::string(r); };
    bool won = false;
    int winLog = Log::AddListener([&won](std::string_view line) { won |= line == "WIN"; });
    struct UnlistenWin {
        int id;
        ~UnlistenWin() { Log::RemoveListener(id); }
    } unlistenWin{winLog};

    std::vector<int> types = MapTypes(id);
    scene::RunObserver observer;
    observer.onHandOver = [&](const PlayerController& ball) {
        for (int i = 0; i < ball.numNode; ++i) {
            const Transform& t = *ball.lstNote[static_cast<size_t>(i)];
            const InfoNode& n = *ball.lstInfoNode[static_cast<size_t>(i)];
            Vector3 p = t.position();
            trace.Line({{"ev", "tile"}, {"i", i}, {"x", p.x}, {"y", p.y}, {"z", p.z},
                        {"type", i < static_cast<int>(types.size()) ? types[static_cast<size_t>(i)] : 0},
                        {"moving", n.isMove}, {"active", t.gameObject()->activeSelf()}, {"star", n.isPlusStar}});
        }
    };
    observer.onLanding = [&](const scene::Landing& l) {
        trace.Line({{"ev", "landing"}, {"t", l.t}, {"i", l.i}, {"hit", l.hit}, {"dx", l.dx}, {"ball_y", l.ballY},
                    {"tile_y", l.tileY}});
    };
    // The run's clock: a tile's note time is start t + (tile y - start y) / speed.
    observer.onStart = [&] {
        trace.Line({{"ev", "start"}, {"t", observer.startTime}, {"y", observer.startY},
                    {"speed", PlayerController::speedMove}});
    };
    observer.onScore = [&](int v) { trace.Line({{"ev", "score"}, {"value", v}}); };
    observer.onStar = [&](int v) { trace.Line({{"ev", "star"}, {"value", v}}); };
    scene::Autoplay autoplay([](scene::Autoplay::Phase phase, Vector2 at) {
        Headless::Pointer(phase == scene::Autoplay::Phase::Down   ? Headless::Phase::Down
                          : phase == scene::Autoplay::Phase::Move ? Headless::Phase::Move
                                                                  : Headless::Phase::Up,
                          at);
    });

    MusicWatch music;
    SpawnNode::instance->SpawnLevel(id);
    // Without a player the run never starts; give up a while after the level is ready.
    double idleLimit = 30;
    double lastTileTime = 0;
    while (result.empty()) {
        won = false;
        Headless::Frame();
        PlayerController& ball = *PlayerController::instance;
        observer.AfterFrame(ball, *world.screen, won);
        if (ball.numNode > 0 && lastTileTime == 0 && PlayerController::speedMove > 0)
            lastTileTime = ball.lstInfoNode.back()->oldPos / PlayerController::speedMove;
        if (options.autoplay) autoplay.AfterFrame(ball, options.dt);
        music.AfterFrame([&](const char* action) {
            trace.Line({{"ev", "music"}, {"action", action}, {"t", Time::time()}});
        });
        double limit = (observer.startTime < 0 ? idleLimit : observer.startTime + lastTileTime + 30);
        if (Time::time() > limit) {
            result = "timeout";
            break;
        }
    }

    int score = world.screen->iScore, stars = world.screen->iStar;
    if (result == "error" || result == "timeout") {
        trace.Line({{"ev", "summary"}, {"score", score}, {"stars", stars}, {"result", result}});
        trace.Close();
        Engine::Get().Reset();
        AudioDevice::Close();
        return Fail(result == "error" ? "level " + std::to_string(id) + " could not be built (see the log above)"
                                      : "the run did not end (no --autoplay?)");
    }
    trace.Line({{"ev", "summary"}, {"score", score}, {"stars", stars}, {"result", result}});
    bool traced = trace.Close();
    std::printf("play-map: level %d, %s, score %d, stars %d\n", id, result.c_str(), score, stars);
    Engine::Get().Reset();
    AudioDevice::Close();
    if (!traced) return Fail("the trace " + options.trace + " could not be written");
    return result == "win" ? 0 : 1;
}

}  // namespace

void AddPlayMapCommand(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand("play-map", "Play one level map straight away (designers, tests)");
    cmd->add_option("--level", options.level, "catalogue level to play, with its song")->check(CLI::PositiveNumber);
    cmd->add_option("--map", options.map, "a designer's level map file")->check(CLI::ExistingFile);
    cmd->add_option("--speed", options.speed, "speed for --map, units per second")->check(CLI::Range(100, 10000));
    cmd->add_option("--song", options.song, "song for --map (Ogg Vorbis)")->check(CLI::ExistingFile);
    cmd->add_flag("--autoplay", options.autoplay, "play by dragging the pointer over each next tile");
    cmd->add_flag("--headless", options.headless, "no window or sound device; fixed clock, as fast as it goes");
    cmd->add_option("--dt", options.dt, "frame time in seconds (headless)")->check(CLI::Range(0.001, 0.25));
    cmd->add_option("--data-dir", options.dataDir, "folder for this run's store and cache");
    cmd->add_option("--trace", options.trace, "write the run's events as JSON lines to this file");
    cmd->add_option("--screenshot", options.screenshot, "save a picture after --frames frames (window)");
    cmd->add_option("--frames", options.frames, "frames before the screenshot")->check(CLI::NonNegativeNumber);
    cmd->add_option("--seed", options.seed, "seed of the random choices (background set)");
    cmd->callback([] {
        int code = Run();
        if (code == 0) throw CLI::Success();
        throw CLI::RuntimeError(code);
    });
}
