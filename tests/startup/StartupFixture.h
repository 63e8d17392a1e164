// The whole game's scenes, headless: a scratch data folder and store, the splash loaded as the
// app loads it, and frames driven on the fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/app/Headless.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "progress/DATA.h"
#include "scene/SplashScene.h"
#include "support/TestSupport.h"

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override { Launch(); }
    void TearDown() override {
        zuv::Engine::Get().Reset();
        zuv::Engine::Get().advanceAudio = nullptr;
        zuv::AudioDevice::Close();
        DATA::listLevels.clear();
    }

    // A start of the app: a new engine on the same data folder, then the splash.
    void Launch() {
        zuv::Headless::Install();
        zuv::Engine::Get().Reset();
        DATA::listLevels.clear();
        zuv::Files::SetDataDir(dir.path);
        zuv::KeyValueStore::OpenAt(dir.File("progress.db"));
        if (!zuv::AudioDevice::IsOpen()) zuv::AudioDevice::Open(true);
        zuv::Engine::Get().advanceAudio = zuv::AudioDevice::Advance;
        scene::RegisterGameScenes();
        zuv::Engine::Get().LoadSceneNow(scene::kSplashScene);
    }

    // Frames until `done` holds or `seconds` of game time have passed; whether it held.
    template <class Done>
    bool RunUntil(Done done, double seconds = 10) {
        double end = zuv::Time::time() + seconds;
        while (!done() && zuv::Time::time() < end) zuv::Headless::Frame();
        return done();
    }

    zuv::test::TempDir dir;
};
