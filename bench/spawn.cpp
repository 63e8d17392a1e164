// Building and running long levels: CPU time per tile of the level build, and the run's frame
// times, for generated maps of 233 to 20,000 tiles. Neither should grow with the level's length.
//   bench_spawn [data-dir] [max-tiles]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "PlayBench.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"

namespace {

// A plain map of `tiles` tiles, 0.6 s apart at level 1's speed, stepping gently sideways.
std::string MakeMap(int tiles, float speed) {
    std::string out = "{\"ListNote\":[";
    for (int i = 0; i < tiles; ++i) {
        int x = (i / 4) % 2 == 0 ? 0 : (i % 2 == 0 ? -100 : 100);
        int y = static_cast<int>(static_cast<float>(i) * speed * 0.6f);
        if (i) out += ',';
        out += "{\"type\":" + std::to_string(1 + i % 3) + ",\"pos\":[" + std::to_string(x) + "," + std::to_string(y) +
               ",0],\"numhide\":0,\"ismove\":0}";
    }
    return out + "]}";
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir = argc > 1 ? argv[1] : "/tmp/zuv_bench_spawn";
    int maxTiles = argc > 2 ? std::atoi(argv[2]) : 20000;
    std::string maps = zuv::Files::Join(dataDir, "maps");
    std::filesystem::create_directories(zuv::Files::Join(maps, "LevelData"));
    std::vector<std::string> roots = zuv::Resources::ContentRoots();
    roots.insert(roots.begin(), maps);
    zuv::Resources::SetContentRoots(roots);
    std::printf("%8s %12s %14s %12s %12s %12s\n", "tiles", "build s", "ms CPU/tile", "run median", "run p99",
                "run max");
    for (int tiles : {233, 1000, 2500, 5000, 10000, 20000}) {
        if (tiles > maxTiles) break;
        (void)zuv::Files::WriteText(zuv::Files::Join(maps, "LevelData/Level_1.json"), MakeMap(tiles, 700));
        BenchRun run = PlayLevel(1, 1.0 / 60.0, dataDir, false, 1800);  // the first 30 s of play
        double perTile = run.spawnCpuSeconds / tiles * 1e3;
        std::printf("%8d %12.2f %14.4f %9.4f ms %9.4f ms %9.4f ms   (%s)\n", tiles, run.spawnCpuSeconds, perTile,
                    Percentile(run.frameSeconds, 0.5) * 1e3, Percentile(run.frameSeconds, 0.99) * 1e3,
                    run.frameSeconds.empty() ? 0.0
                                             : *std::max_element(run.frameSeconds.begin(), run.frameSeconds.end()) * 1e3,
                    run.result.empty() ? "playing" : run.result.c_str());
    }
    return 0;
}
