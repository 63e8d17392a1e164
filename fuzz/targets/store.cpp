// Any bytes as the values the progress store holds: records of a key and a 32-bit value written to
// the store, then the whole game started on it headless: the staged start-up, the menu with its
// totals and level list, the preview of the level chosen last, the shop and the settings tabs, and
// the play button of the level chosen last. Values no game wrote (negative, huge, ids of nothing)
// are read as the game reads them, never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "menu/InfoLevel.h"
#include "menu/MENUGAME.h"
#include "platform/core/Log.h"
#include "platform/io/FileUrl.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/io/Resources.h"
#include "progress/DATA.h"
#include "scene/GameScene.h"
#include "session/HeadlessRun.h"
#include "session/RunSession.h"
#include "startup/ContentSettings.h"

namespace {

constexpr int kStartFrames = 180;  // the staged start-up and the menu's overlay, at 60 Hz
constexpr int kTabFrames = 30;

// KEY_OPENGAME is always the game's own version: another one starts the progress over (after a
// copy of the store is kept), and nothing of the values would be read.
constexpr int32_t kVersion = 1001;
const char* const kKeys[] = {"KEY_LEVEL_SELECTED", "KEY_STAR",          "KEY_DIAMOND", "KEY_ITEM_SELECTED",
                             "KEY_TARGETSHOWRATE", "KEY_COUNTSHOWRATE", "KEY_VERRATE", "KEY_LATENCY"};
const char* const kKeysById[] = {"KEY_LEVEL", "KEY_LEVEL_STAR", "KEY_ITEM"};

// Record: one byte choosing the key (a fixed key, or one of the per-id keys with the next byte as
// a signed id), then the value, little-endian.
void WriteValues(zuv::KeyValueStore& store, const uint8_t* data, size_t size) {
    constexpr size_t kFixed = std::size(kKeys);
    size_t at = 0;
    while (at < size) {
        const uint8_t choice = data[at++];
        std::string key;
        if (choice % (kFixed + std::size(kKeysById)) < kFixed) {
            key = kKeys[choice % (kFixed + std::size(kKeysById))];
        } else {
            if (at >= size) return;
            const auto id = static_cast<int8_t>(data[at++]);
            key = std::string(kKeysById[choice % (kFixed + std::size(kKeysById)) - kFixed]) +
                  std::to_string(id);
        }
        if (at + 4 > size) return;
        uint32_t raw = 0;
        std::memcpy(&raw, data + at, 4);
        at += 4;
        store.SetInt(key, static_cast<int32_t>(raw));
    }
}

struct Game : session::RunSession {
    scene::GameScene scene;
    bool Build(bool) override {
        scene = scene::BuildGameScene();
        return true;
    }
    int AfterFrame(double) override { return kGoOn; }
    int Finish(const session::RunEnd&) override { return 0; }
};

const std::string& Folder() {
    static const std::string folder = [] {
        zuv::Log::SetEcho(false);
        std::string dir = "/tmp/zuv-fuzz-store-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        static std::string made = dir;  // removed again when the process ends
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        zuv::Files::SetDataDir(dir);
        // Songs come from the build's own archives, never from the network.
        ContentSettings content;
        content.contentUrl = zuv::FileUrl::FromPath(zuv::Resources::ContentRoots().front() + "/server/song_");
        ContentSettings::Use(content);
        return dir;
    }();
    return folder;
}

void Frames(session::HeadlessRun& run, int count) {
    for (int i = 0; i < count; ++i) run.Frame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zuv::KeyValueStore::OpenAt(zuv::Files::Join(Folder(), "progress.db"));
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    store.DeleteAll();
    store.SetInt("KEY_OPENGAME", kVersion);
    WriteValues(store, data, size);

    Game game;
    session::RunOptions options;
    session::HeadlessRun run(game, options);
    if (run.Open()) {
        Frames(run, kStartFrames);
        if (MENUGAME* menu = MENUGAME::instance) {
            menu->ButtonShop_Click();
            Frames(run, kTabFrames);
            menu->ButtonSetting_Click();
            Frames(run, kTabFrames);
            menu->ButtonLevel_Click();
            Frames(run, kTabFrames);
            // The chosen level's entry, as the player finds it first in the list: play (or buy) it.
            const int32_t chosen = DATA::instance ? DATA::instance->Get_Level_Selected() : 0;
            for (const zuv::ObjectRef<InfoLevel>& entry : menu->entries()) {
                if (!entry || entry->idLevel != chosen) continue;
                entry->ButtonPlay_Click();
                Frames(run, kStartFrames);
                break;
            }
        }
    }
    run.Close();
    DATA::listLevels.clear();
    return 0;
}
