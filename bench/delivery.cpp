// Song delivery: a cache hit of the largest song (open the cache file, check it against the
// manifest, hand the clip to the music player), and the memory a first download holds over a
// loopback server or a first delivery from a folder holds, against the goals: a hit within 20 ms,
// a first delivery holding no more than its body plus 1 MB.
//
//   build-release/bench_delivery
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ContentServer.h"
#include "audio/MUSIC.h"
#include "gameplay/GAMEPLAY.h"
#include "platform/app/Headless.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/io/FileUrl.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "platform/io/Sha256.h"
#include "play/SpawnNode.h"
#include "progress/DATA.h"
#include "scene/DownloadPanels.h"
#include "scene/PlayWorld.h"
#include "scene/RunManagers.h"
#include "startup/ASSETBUNDLE.h"
#include "startup/ContentSettings.h"

namespace fs = std::filesystem;
using namespace zuv;

namespace {

const std::string kServerDir = std::string(ZUV_BINARY_DIR) + "/content/server";

// The largest archive the server holds: its level id and size.
std::pair<int, uintmax_t> LargestArchive() {
    std::pair<int, uintmax_t> largest{0, 0};
    for (const auto& entry : fs::directory_iterator(kServerDir)) {
        uintmax_t size = entry.file_size();
        if (size > largest.second) largest = {std::stoi(entry.path().filename().string().substr(5)), size};
    }
    return largest;
}

size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // arenas and mmapped blocks, all threads
}

// The game's scene with the song delivery, a private data folder and a loopback content server.
struct Scene {
    Scene() : server(kServerDir) {
        Log::SetEcho(false);
        Headless::Install();
        data = (fs::temp_directory_path() / "zuv_bench_delivery").string();
        fs::remove_all(data);
        Files::SetDataDir(data);
        if (DATA::listLevels.empty()) {
            DATA::strData = *Resources::LoadText("Level");
            DATA::getJsonDataLevel();
        }
        server.Start();
        ContentSettings::Use({server.BaseUrl(), ""});
        GameObject* managers = scene::BuildRunManagers(true);
        world = scene::BuildPlayWorld();
        bundle = scene::BuildSongDelivery(managers, *world.screen, nullptr);
        Headless::Frame();
    }
    ~Scene() {
        server.Stop();
        Engine::Get().Reset();
        fs::remove_all(data);
    }
    bool Delivered() const { return world.screen->txtLoading->text() == "100% Complete!"; }

    std::string data;
    contentserver::ContentServer server;
    scene::PlayWorld world;
    ASSETBUNDLE* bundle = nullptr;
};

void BM_CacheHitLargestSong(benchmark::State& state) {
    Scene scene;
    auto [id, size] = LargestArchive();
    const std::string cache = ASSETBUNDLE::CachePath(id);
    fs::copy_file(kServerDir + "/song_" + std::to_string(id), cache, fs::copy_options::overwrite_existing);
    for (auto _ : state) {
        auto clip = scene.bundle->archives.OpenSong(cache, id);
        if (!clip) {
            state.SkipWithError(clip.error().message.c_str());
            break;
        }
        MUSIC::instance->LoadMusicPlay(*clip);
        state.PauseTiming();
        Headless::Frame();  // the fades of the hand-over run out between hits
        state.ResumeTiming();
    }
    state.counters["archive_MB"] = static_cast<double>(size) / (1024.0 * 1024.0);
    state.counters["goal_ms"] = 20;
}
BENCHMARK(BM_CacheHitLargestSong)->Unit(benchmark::kMillisecond)->Iterations(50);

// A whole first delivery through ASSETBUNDLE: the heap in use is sampled every frame, from the
// request until the song is handed over (the clip it keeps included).
void MeasureFirstDelivery(benchmark::State& state, Scene& scene) {
    auto [id, size] = LargestArchive();
    const std::string cache = ASSETBUNDLE::CachePath(id);
    size_t worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Files::Remove(cache);
        MUSIC::instance->SongPlay = nullptr;
        Headless::Frames(3);
        malloc_trim(0);
        const size_t baseline = HeapInUse();
        size_t peak = baseline;
        state.ResumeTiming();
        scene.bundle->DownLoadLevel(id);
        for (int frame = 0; frame < 100000 && !scene.Delivered(); ++frame) {
            peak = std::max(peak, HeapInUse());
            Headless::Frame();
        }
        peak = std::max(peak, HeapInUse());
        if (!scene.Delivered()) {
            state.SkipWithError("the delivery did not finish");
            break;
        }
        worst = std::max(worst, peak - baseline);
        if (SpawnNode* spawner = SpawnNode::instance) spawner->DestroyMap();
    }
    state.counters["body_MB"] = static_cast<double>(size) / (1024.0 * 1024.0);
    state.counters["held_MB"] = static_cast<double>(worst) / (1024.0 * 1024.0);
    state.counters["over_body_MB"] = (static_cast<double>(worst) - static_cast<double>(size)) / (1024.0 * 1024.0);
    state.counters["goal_over_body_MB"] = 1;
}

void BM_FirstDownloadMemory(benchmark::State& state) {
    Scene scene;
    MeasureFirstDelivery(state, scene);
}
BENCHMARK(BM_FirstDownloadMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same song read from a folder (a file: content address, as the songs package gives): copied
// into the cache in pieces, so it holds no more than a download does.
void BM_FirstDeliveryFromAFolder(benchmark::State& state) {
    Scene scene;
    scene.bundle->urlAndroid = FileUrl::FromPath(kServerDir + "/song_");
    MeasureFirstDelivery(state, scene);
}
BENCHMARK(BM_FirstDeliveryFromAFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
