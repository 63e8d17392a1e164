// Shared by the play benchmarks: a headless autoplayed run of a catalogue level, in this process.
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/ThreadClock.h"

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "gameplay/GAMEPLAY.h"
#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/app/Headless.h"
#include "platform/core/Log.h"
#include "platform/io/Resources.h"
#include "platform/core/Time.h"
#include "play/PlayerController.h"
#include "play/SpawnNode.h"
#include "progress/DATA.h"
#include "session/Autoplay.h"
#include "scene/PlayWorld.h"
#include "scene/RunManagers.h"
#include "session/RunObserver.h"
#include "session/HeadlessRun.h"

// Set by a benchmark that counts heap allocations (bench/AllocationCounter.h).
inline long long (*countAllocations)() = nullptr;

struct BenchRun {
    std::string result;
    std::vector<session::Landing> landings;
    std::vector<double> frameSeconds;  // CPU time of each frame tick while the run goes on
    long long framesAllocating = 0;    // frame ticks of the run that allocated (with a counter set)
    long long allocations = 0;         // heap allocations inside those frame ticks
    double startTime = 0;
    float startY = 0;
    float speed = 0;
    double spawnCpuSeconds = 0;  // CPU time of the frames from the level's spawn to its hand-over
    long long spawnFrames = 0;
};

inline double ThreadCpuSeconds() { return zuv::ThreadClock::CpuSeconds(); }

// One autoplayed run of a catalogue level, timed frame by frame, as the run harness drives it.
class BenchSession : public session::RunSession {
public:
    BenchSession(BenchRun& run, int level, bool mixing, long long maxRunFrames)
        : run(run), level(level), mixing(mixing), maxRunFrames(maxRunFrames) {}

    bool Build(bool) override {
        if (DATA::listLevels.empty()) {
            auto text = zuv::Resources::LoadText("Level");
            if (text) {
                DATA::strData = *text;
                DATA::getJsonDataLevel();
            }
        }
        scene::BuildRunManagers(true);
        if (!mixing) zuv::Engine::Get().advanceAudio = nullptr;
        MUSIC::instance->LoadMusicPlay(scene::LoadSong("songs/song_" + std::to_string(level) + ".ogg"));
        world = scene::BuildPlayWorld();
        zuv::Headless::Frame();
        // The ball reports its landings to the trace; a run that counts allocations leaves it off.
        if (!countAllocations) {
            observer.emplace();
            observer->onLanding = [this](const session::Landing& l) { run.landings.push_back(l); };
        }
        world.spawner->SpawnLevel(level);
        run.frameSeconds.reserve(1 << 16);
        return true;
    }

    // Just before the harness runs a frame: where its clocks start.
    void FrameBegins() {
        spawning = world.ball->numNode == 0;
        before = countAllocations ? countAllocations() : 0;
        cpu0 = spawning ? ThreadCpuSeconds() : 0;
        t0 = std::chrono::steady_clock::now();
    }

    int AfterFrame(double dt) override {
        auto t1 = std::chrono::steady_clock::now();
        if (spawning) {
            run.spawnCpuSeconds += ThreadCpuSeconds() - cpu0;
            ++run.spawnFrames;
        }
        long long allocated = countAllocations ? countAllocations() - before : 0;
        if (world.ball->isRunGame) {
            run.frameSeconds.push_back(std::chrono::duration<double>(t1 - t0).count());
            run.framesAllocating += allocated > 0;
            run.allocations += allocated;
        }
        if (observer) observer->AfterFrame(*world.ball, *world.screen);
        autoplay.AfterFrame(*world.ball, dt);
        // The run is over when the screen opens its continue offer or its win panel.
        const GAMEPLAY& screen = *world.screen;
        if (screen.CONTINUES && screen.CONTINUES->activeSelf()) run.result = "miss";
        if (screen.WINNER && screen.WINNER->activeSelf()) run.result = "win";
        if (!screen.gameObject()->activeSelf()) run.result = "error";
        if (!run.result.empty() || (maxRunFrames == 0 && zuv::Time::time() >= 600)) return 0;
        if (maxRunFrames > 0 && static_cast<long long>(run.frameSeconds.size()) >= maxRunFrames) return 0;
        return kGoOn;
    }

    int Finish(const session::RunEnd&) override {
        if (observer) {
            run.startTime = observer->startTime;
            run.startY = observer->startY;
        }
        run.speed = PlayerController::speedMove;
        return 0;
    }

private:
    BenchRun& run;
    int level;
    bool mixing;
    long long maxRunFrames;
    scene::PlayWorld world;
    std::optional<session::RunObserver> observer;
    session::Autoplay autoplay{zuv::Headless::Pointer};
    bool spawning = false;
    long long before = 0;
    double cpu0 = 0;
    std::chrono::steady_clock::time_point t0;
};

// With mixing off the headless sound device is not advanced: the frame is game logic only. With
// maxRunFrames the run stops after that many frames of play (a long level's first part).
inline BenchRun PlayLevel(int level, double dt, const std::string& dataDir, bool mixing = true,
                          long long maxRunFrames = 0) {
    BenchRun run;
    zuv::Log::SetEcho(false);
    zuv::Files::SetDataDir(dataDir);
    session::RunOptions options;
    options.dt = dt;
    BenchSession bench(run, level, mixing, maxRunFrames);
    session::HeadlessRun harness(bench, options);
    harness.Open();
    do {
        bench.FrameBegins();
    } while (harness.Frame());
    harness.Close();
    return run;
}

// The level with the most tiles (ties: the faster one).
inline int LongestLevel() {
    int best = 1;
    size_t most = 0;
    for (const InfoDataLevel& l : DATA::listLevels) {
        auto text = zuv::Resources::LoadText("LevelData/Level_" + std::to_string(l.id));
        if (!text) continue;
        size_t tiles = 0;
        for (size_t p = text->find("\"type\""); p != std::string::npos; p = text->find("\"type\"", p + 1)) ++tiles;
        if (tiles >= most) {
            most = tiles;
            best = l.id;
        }
    }
    return best;
}

inline double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}
