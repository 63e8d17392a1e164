// The headless play world: the real scene with its templates, a level map written to a private
// content folder, and helpers to spawn it and drive frames and the pointer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "gameplay/GAMEPLAY.h"
#include "platform/core/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/core/Log.h"
#include "platform/io/Resources.h"
#include "platform/io/Trace.h"
#include "platform/core/Time.h"
#include "play/CameraFollow.h"
#include "play/InfoNode.h"
#include "play/PlayerController.h"
#include "play/RaceLoop.h"
#include "play/SpawnNode.h"
#include "progress/DATA.h"
#include "scene/PlayWorld.h"
#include "scene/RunManagers.h"
#include "session/HeadlessRun.h"
#include "support/FixtureSession.h"

struct MapRecord {
    float x = 0, y = 0, z = 0;
    int type = 1;
    int ismove = 0;
};

inline std::string MapJson(const std::vector<MapRecord>& records) {
    std::string s = "{\"ListNote\":[";
    for (size_t i = 0; i < records.size(); ++i) {
        const MapRecord& r = records[i];
        if (i) s += ",";
        s += "{\"type\":" + std::to_string(r.type) + ",\"pos\":[" + std::to_string(r.x) + "," + std::to_string(r.y) +
             "," + std::to_string(r.z) + "],\"numhide\":0,\"ismove\":" + std::to_string(r.ismove) + "}";
    }
    return s + "]}";
}

// Tiles in a straight line at x = 0, `gap` units apart, tile 0 at the ball's start.
inline std::vector<MapRecord> StraightMap(int count, float gap = 500) {
    std::vector<MapRecord> r;
    for (int i = 0; i < count; ++i) r.push_back({0, gap * static_cast<float>(i), 0, 1 + i % 8, 0});
    return r;
}

// A number as a test name may spell it: "-119.9" -> "minus119_9".
inline std::string TestName(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    std::string name;
    for (char c : std::string(text)) name += c == '-' ? std::string("minus") : c == '.' ? std::string("_") : std::string(1, c);
    return name;
}

class PlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        harness.Open();
        harness.Frame();  // first-activation steps
    }

    // The world each test starts from, built by the run harness once the engine is installed.
    void BuildWorld() {
        char pattern[] = "/tmp/zuv_play_XXXXXX";
        dir = mkdtemp(pattern);
        std::filesystem::create_directories(dir + "/content/LevelData");
        zuv::Files::SetDataDir(dir + "/data");
        zuv::KeyValueStore::OpenAt(dir + "/data/progress.db");  // each test's progress starts fresh
        zuv::Resources::SetContentRoots({dir + "/content"});
        logId = zuv::Log::AddListener([this](std::string_view line) {
            logLines.emplace_back(line);
            if (line.find("cannot build the level") != std::string_view::npos) results.emplace_back("error");
        });

        DATA::listLevels.clear();
        for (int id = 1; id <= 3; ++id) DATA::listLevels.emplace_back(id, "Song", "Singer", 1000, 0, 0, false);
        managers = scene::BuildRunManagers(true);
        // A quiet song a minute long, as the song delivery would hand it over.
        MUSIC::instance->SongPlay = zuv::AudioClip::FromSamples(std::vector<float>(60 * 1000, 0.0f), 1, 1000, "song");
        world = scene::BuildPlayWorld();
        // The ends of runs as the screen shows them: the continue offer after a miss, the win
        // panel after a win; a level that cannot be built is logged.
        traceId = zuv::Trace::AddListener([this](const zuv::Trace::Event& e) {
            trace.push_back(e);
            if (e["ev"] != "panel" || !e["open"].get<bool>()) return;
            if (e["name"] == "CONTINUES") results.emplace_back("miss");
            if (e["name"] == "WINNER") results.emplace_back("win");
        });
    }

    void TearDown() override {
        zuv::Trace::RemoveListener(traceId);
        zuv::Log::RemoveListener(logId);
        zuv::Log::SetEcho(true);
        harness.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void WriteMap(int id, const std::string& text) {
        std::ofstream(dir + "/content/LevelData/Level_" + std::to_string(id) + ".json") << text;
    }

    // Spawns level `id` and runs until the screen has armed the ball (or `seconds` pass).
    void SpawnAndArm(int id, double seconds = 5) {
        world.spawner->SpawnLevel(id);
        double end = zuv::Time::time() + seconds;
        while (!ball().isStartGame && results.empty() && zuv::Time::time() < end) zuv::Headless::Frame();
    }

    void Tap() {
        zuv::Headless::Tap({540, 600});
        zuv::Headless::Frame();
    }

    // Runs until the screen shows the end of the run.
    void RunToEnd(double seconds = 60) {
        double end = zuv::Time::time() + seconds;
        while (results.empty() && zuv::Time::time() < end) zuv::Headless::Frame();
    }

    PlayerController& ball() { return *world.ball; }
    zuv::AudioSource& music() { return *MUSIC::instance->auSource; }
    GAMEPLAY& screen() { return *world.screen; }
    zuv::GameObject* levelRoot(int id) {
        for (zuv::Transform* t : zuv::Engine::Get().roots())
            if (t->gameObject()->name() == "Level_" + std::to_string(id) && !t->gameObject()->isDestroyed())
                return t->gameObject();
        return nullptr;
    }
    zuv::Transform& tile(int i) { return *ball().lstNote[static_cast<size_t>(i)]; }
    InfoNode& info(int i) { return *ball().lstInfoNode[static_cast<size_t>(i)]; }

    std::string dir;
    int logId = 0, traceId = 0;
    std::vector<std::string> logLines;
    std::vector<zuv::Trace::Event> trace;  // every event since SetUp
    std::vector<std::string> results;
    zuv::GameObject* managers = nullptr;
    scene::PlayWorld world;
    session::RunOptions runOptions;
    FixtureSession level{[this] { BuildWorld(); }};
    session::HeadlessRun harness{level, runOptions};
};
