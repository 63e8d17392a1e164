// The menu and gameplay screens as the "Gameplay" scene holds them, headless: the progress store on
// a store file in a scratch folder (kept across restarts of the app), the music and effects players,
// the play world with its gameplay screen, and the menu screen with its level list built from a
// catalogue. Helpers press buttons through the pointer, as a player would, and read the trace.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "gameplay/GAMEPLAY.h"
#include "menu/InfoLevel.h"
#include "menu/MENUGAME.h"
#include "platform/app/Headless.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/io/Trace.h"
#include "platform/ui/CanvasTree.h"
#include "platform/ui/EventSystem.h"
#include "progress/DATA.h"
#include "scene/MenuScreen.h"
#include "scene/PlayWorld.h"
#include "scene/RunManagers.h"
#include "scene/ShopPanels.h"
#include "scene/DownloadPanels.h"
#include "session/HeadlessRun.h"
#include "startup/ASSETBUNDLE.h"
#include "support/FixtureSession.h"
#include "support/TestSupport.h"

namespace menu_test {

// A catalogue of `count` levels: ids 1.., price 100 × id from level 4 on, every third one hot.
inline std::string Catalogue(int count) {
    std::string s = R"({"Level": [)";
    for (int id = 1; id <= count; ++id) {
        if (id > 1) s += ",";
        s += R"({"id": )" + std::to_string(id) + R"(, "name": "Song )" + std::to_string(id) +
             R"(", "singer": "Singer )" + std::to_string(id) + R"(", "speed": 900, "type": 0, "price": )" +
             std::to_string(id > 3 ? 100 * id : 0) + R"(, "ishot": )" + (id % 3 == 0 ? "true" : "false") + "}";
    }
    return s + "]}";
}

class MenuFixture : public testing::Test {
protected:
    void SetUp() override { Start(); }

    void TearDown() override {
        zuv::Trace::RemoveListener(traceId);
        harness.Close();
        DATA::listLevels.clear();
    }

    // A start of the app as far as the menu: managers, catalogue, both screens, the level list. The
    // store file outlives it, so a second call is a restart on the same progress.
    void Start(const std::string& catalogue = Catalogue(12), bool buildList = true) {
        zuv::Trace::RemoveListener(traceId);
        startCatalogue = catalogue;
        harness.Open();          // a restart opens it again: a new engine on the same sound device
        zuv::Headless::Frame();  // first-activation steps: the effects switch goes on
        if (buildList) {
            menu().LoadDataLevel();
            RunSeconds(0.6);  // the overlay fades out
        }
    }

    // The app's start, built by the run harness once the engine is installed.
    void BuildMenu() {
        const std::string& catalogue = startCatalogue;
        zuv::KeyValueStore::OpenAt(dir.File("progress.db"));
        zuv::Files::SetDataDir(dir.File("data"));
        CacheSongs();
        events.clear();
        traceId = zuv::Trace::AddListener([this](const zuv::Trace::Event& e) { events.push_back(e); });
        DATA::listLevels.clear();
        MUSIC::isOnMusic = true;

        managers = scene::BuildRunManagers(true);
        scene::BuildGameManager(managers);
        DATA::strData = catalogue;
        DATA::getJsonDataLevel();
        world = scene::BuildPlayWorld();
        screen = scene::BuildMenuScreen(world.screen->gameObject());
        world.screen->MENUG = screen.root;
        delivery = scene::BuildSongDelivery(managers, *world.screen, screen.root);
        delivery->urlAndroid = "http://127.0.0.1:9/song_";  // nothing listens: a song not cached fails
        world.screen->gameObject()->SetActive(false);
        DATA::instance->GetDiamondMenu();
    }

    // Every downloadable song as if downloaded before: the build's server archives in the cache.
    void CacheSongs() {
        std::filesystem::create_directories(dir.File("data"));
        for (int id = 2; id <= 12; ++id) {
            std::string name = "song_" + std::to_string(id);
            std::error_code ec;
            if (!std::filesystem::exists(dir.File("data/" + name)))
                std::filesystem::copy_file(std::string(ZUV_BINARY_DIR) + "/content/server/" + name,
                                           dir.File("data/" + name), ec);
        }
    }

    MENUGAME& menu() { return *screen.menu; }
    DATA& data() { return *DATA::instance; }
    GAMEPLAY& gameplay() { return *world.screen; }
    zuv::KeyValueStore& store() { return zuv::KeyValueStore::Instance(); }
    InfoLevel& entry(int id) { return *menu().entries().at(static_cast<size_t>(id - 1)); }
    zuv::GameObject* Find(const std::string& path) { return screen.root->Find(path); }

    static void RunSeconds(double seconds) { zuv::Headless::RunSeconds(seconds); }

    // The on-screen centre of an object's rectangle as the interface laid it out last.
    static bool CenterOf(const zuv::GameObject* object, zuv::Vector2& center) {
        for (const zuv::UiNode& node : zuv::EventSystem::nodes()) {
            if (node.object != object) continue;
            zuv::Vector2 c[4];
            zuv::CanvasTree::Corners(node, c);
            center = {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
            return true;
        }
        return false;
    }

    // Presses and releases the pointer on the centre of the object: false when it is not on screen.
    bool Press(const zuv::GameObject* object) {
        zuv::Headless::Frame();  // the layout of what is shown now
        zuv::Vector2 c;
        if (!object || !CenterOf(object, c)) return false;
        zuv::Headless::Tap(c);
        zuv::Headless::Frames(2);
        return true;
    }
    bool Press(const std::string& path) { return Press(Find(path)); }

    // Trace events of one kind since the last Clear, as "name" fields (sounds) or whole events.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> names;
        for (const auto& e : events)
            if (e["ev"] == "sound") names.push_back(e["name"]);
        return names;
    }
    std::vector<std::string> Panels() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e["ev"] == "panel") out.push_back(std::string(e["name"]) + (e["open"] ? "+" : "-"));
        return out;
    }
    int Count(const std::string& ev) const {
        int n = 0;
        for (const auto& e : events) n += e["ev"] == ev;
        return n;
    }
    void ClearEvents() { events.clear(); }

    int32_t Balance() { return store().GetInt("KEY_DIAMOND"); }
    void SetBalance(int32_t value) {
        store().SetInt("KEY_DIAMOND", value);
        data().GetDiamondMenu();
    }

    zuv::test::TempDir dir;
    zuv::test::LogCapture log;
    int traceId = 0;
    std::vector<zuv::Trace::Event> events;
    zuv::GameObject* managers = nullptr;
    scene::PlayWorld world;
    scene::MenuScreen screen;
    ASSETBUNDLE* delivery = nullptr;
    std::string startCatalogue;  // the catalogue the next start reads
    session::RunOptions runOptions;
    FixtureSession app{[this] { BuildMenu(); }};
    session::HeadlessRun harness{app, runOptions};
};

}  // namespace menu_test
