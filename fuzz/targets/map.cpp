// Any text as a level map: checked as lint-map checks it, then built by the game's spawner in the
// headless play world. The level is built or refused with a log line, never a crash.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "authoring/MapCheck.h"
#include "audio/MUSIC.h"
#include "platform/app/Headless.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/io/Resources.h"
#include "play/PlayerController.h"
#include "play/SpawnNode.h"
#include "progress/DATA.h"
#include "scene/PlayWorld.h"
#include "scene/RunManagers.h"

namespace {

// A spawner builds one tile a frame: a map longer than this is cut off (destroyed half-built).
constexpr int kMaxFrames = 400;

struct World {
    std::string dir;
    scene::PlayWorld play;
    bool failed = false;  // the spawner refused the map

    World() {
        zuv::Log::SetEcho(false);
        zuv::Headless::Install();
        char pattern[] = "/tmp/zuv-fuzz-map-XXXXXX";
        dir = ::mkdtemp(pattern);
        std::filesystem::create_directories(dir + "/content/LevelData");
        zuv::Files::SetDataDir(dir + "/data");
        zuv::KeyValueStore::OpenAt(dir + "/data/progress.db");
        zuv::Resources::SetContentRoots({dir + "/content"});
        zuv::Log::AddListener([this](std::string_view line) {
            if (line.find("cannot build the level") != std::string_view::npos) failed = true;
        });
        DATA::listLevels.clear();
        DATA::listLevels.emplace_back(1, "Song", "Singer", 1000, 0, 0, false);
        scene::BuildRunManagers(true);
        MUSIC::instance->SongPlay = zuv::AudioClip::FromSamples(std::vector<float>(1000, 0.0f), 1, 1000, "song");
        play = scene::BuildPlayWorld();
        zuv::Headless::Frame();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    MapCheck check;
    MapReport report = check.CheckText(text);
    for (const MapFinding& finding : report.findings) (void)finding.Line();

    {
        std::ofstream out(world.dir + "/content/LevelData/Level_1.json", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    world.failed = false;
    world.play.ball->numNode = 0;
    SpawnNode::instance->SpawnLevel(1);
    for (int frame = 0; frame < kMaxFrames && !world.failed && world.play.ball->numNode == 0; ++frame)
        zuv::Headless::Frame();
    SpawnNode::instance->DestroyMap();
    zuv::Headless::Frame();
    return 0;
}
