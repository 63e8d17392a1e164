// The song delivery in the headless game scene: the managers, the play world, ASSETBUNDLE with its
// error panel, a private data folder, and a loopback content server serving the packed archives.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ContentServer.h"
#include "audio/MUSIC.h"
#include "gameplay/GAMEPLAY.h"
#include "platform/app/Headless.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/io/Files.h"
#include "platform/io/Http.h"
#include "platform/io/Resources.h"
#include "platform/io/Trace.h"
#include "platform/ui/Button.h"
#include "play/SpawnNode.h"
#include "progress/DATA.h"
#include "scene/DownloadPanels.h"
#include "scene/PlayWorld.h"
#include "scene/RunManagers.h"
#include "startup/ASSETBUNDLE.h"
#include "startup/ContentSettings.h"
#include "support/TestSupport.h"
#include "session/HeadlessRun.h"
#include "support/FixtureSession.h"

// Runs song deliveries in a headless scene against a loopback server and lets tests observe the
// outcome. SetUp opens the harness, which calls back into BuildWorld through the level member,
// then runs one frame. Tests then step frames with RunUntil and read the result from the screen's
// status text, the error panel, the recorded trace events or the data folder. TearDown undoes the
// static settings that would otherwise reach the next test.
class DeliveryFixture : public ::testing::Test {
public:
    static std::string ServerDir() { return std::string(ZUV_BINARY_DIR) + "/content/server"; }

protected:
    void SetUp() override {
        harness.Open();
        // A failed ASSERT in BuildWorld returns from that method only, so SetUp checks for it here
        // before running a frame on a half-built world.
        if (HasFatalFailure()) return;
        harness.Frame();  // first-activation steps
    }

    // The delivery's world, built by the run harness once the engine is installed.
    void BuildWorld() {
        zuv::Files::SetDataDir(data.path);
        zuv::Resources::SetContentRoots({std::string(ZUV_BINARY_DIR) + "/content", std::string(ZUV_SOURCE_DIR) + "/content"});
        zuv::HttpLimits limits;
        limits.connectTimeoutMs = 3000;
        limits.lowSpeedBytesPerSecond = 1000;  // a stall is over within a second or two
        limits.lowSpeedSeconds = 1;
        zuv::HttpRequest::SetLimits(limits);
        // The listener captures this fixture, so TearDown must remove it by its id before the
        // fixture goes away.
        traceId = zuv::Trace::AddListener([this](const zuv::Trace::Event& e) { events.push_back(e); });

        // The catalogue is static and may still be filled from an earlier test, in which case it
        // is reused. Loading it needs the content roots set above.
        if (DATA::listLevels.empty()) {
            DATA::strData = *zuv::Resources::LoadText("Level");
            DATA::getJsonDataLevel();
        }
        // The server must be running before its base address is passed to the settings.
        ASSERT_GT(server.Start(), 0);
        ContentSettings::Use({server.BaseUrl(), ""});
        managers = scene::BuildRunManagers(true);
        world = scene::BuildPlayWorld();
        menu = zuv::GameObject::Create("MENUGAME");
        menu->SetActive(false);
        bundle = scene::BuildSongDelivery(managers, *world.screen, menu);
        bundle->onHome = [this] { ++homes; };
    }

    void TearDown() override {
        server.Stop();
        // Removed before the harness closes, so nothing traced during closing is added to events.
        zuv::Trace::RemoveListener(traceId);
        harness.Close();
        zuv::HttpRequest::SetLimits(zuv::HttpLimits{});
        ContentSettings::Use({});
    }

    // Frames (each after a millisecond, so the transfer moves on) until done() or a bound is hit.
    bool RunUntil(const std::function<bool()>& done, double wallSeconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        // Each pass sleeps at least 1 ms, so 200000 frames take at least 200 s. With the default
        // 20 s the clock ends the loop first; the frame bound matters only for waits longer than
        // that.
        for (int frame = 0; frame < 200000 && std::chrono::steady_clock::now() < deadline; ++frame) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            zuv::Headless::Frame();
        }
        // The last frame may have met the condition just as a bound was reached, so it is asked
        // once more.
        return done();
    }

    bool ErrorPanelOpen() const { return bundle->ErrorNetwork && bundle->ErrorNetwork->activeSelf(); }
    // Compares the text on screen now, so it holds only while that exact status is showing.
    bool Delivered() const { return Status() == "100% Complete!"; }
    // Covers success and failure alike, so a wait on it need not run to its time limit when a
    // delivery fails.
    bool Ended() const { return Delivered() || ErrorPanelOpen(); }
    std::string Status() const { return std::string(world.screen->txtLoading->text()); }

    std::vector<std::string> StatusTexts() const {
        std::vector<std::string> texts;
        for (const auto& e : events)
            if (e["ev"] == "status") texts.push_back(e["text"]);
        return texts;
    }
    std::vector<zuv::Trace::Event> Events(const std::string& ev) const {
        std::vector<zuv::Trace::Event> found;
        for (const auto& e : events)
            if (e["ev"] == ev) found.push_back(e);
        return found;
    }
    std::string SongName() const { return MUSIC::instance->SongPlay ? MUSIC::instance->SongPlay->Name() : ""; }
    bool LevelBuilt() const { return SpawnNode::instance->MapSpawn.get() != nullptr; }

    // The delivery's files in the data folder (the progress store lives there too).
    std::vector<std::string> SongFiles() const {
        std::vector<std::string> songs;
        for (const std::string& name : data.List())
            if (name.rfind("song_", 0) == 0) songs.push_back(name);
        return songs;
    }

    void Click(const std::string& button) {
        auto* target = bundle->ErrorNetwork->Find(button)->GetComponent<zuv::Button>();
        // A failed ASSERT leaves only Click; the calling test carries on.
        ASSERT_NE(target, nullptr) << button;
        target->Click();
    }

    zuv::test::LogCapture log;  // the faults are expected: keep stderr quiet
    zuv::test::TempDir data;
    contentserver::ContentServer server{ServerDir()};
    zuv::GameObject* managers = nullptr;
    zuv::GameObject* menu = nullptr;
    scene::PlayWorld world;
    ASSETBUNDLE* bundle = nullptr;
    std::vector<zuv::Trace::Event> events;
    int traceId = 0;
    int homes = 0;
    session::RunOptions runOptions;
    // The lambda only stores the call. BuildWorld runs later, when SetUp opens the harness, and by
    // then every member has been constructed.
    FixtureSession level{[this] { BuildWorld(); }};
    // Members are constructed in declaration order, so level and runOptions must stay above the
    // harness built from them. Destruction runs in reverse, so the harness goes first.
    session::HeadlessRun harness{level, runOptions};
};
