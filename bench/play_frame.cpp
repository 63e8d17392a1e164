// CPU time per frame tick of a headless autoplayed run of the heaviest level: game logic only
// (no window, no sound device).   bench_play_frame [data-dir]
#include <algorithm>

#include "AllocationCounter.h"
#include "PlayBench.h"

int main(int argc, char** argv) {
    std::string dataDir = argc > 1 ? argv[1] : "/tmp/zuv_bench_frame";
    countAllocations = [] { return zuv::bench::allocations.load(); };
    PlayLevel(1, 1.0 / 60.0, dataDir);  // loads the catalogue; warms up
    int level = 0;
    int fastest = 0;
    for (const InfoDataLevel& l : DATA::listLevels)
        if (l.speed >= fastest) {
            fastest = l.speed;
            level = l.id;
        }
    for (bool mixing : {false, true}) {
        BenchRun run = PlayLevel(level, 1.0 / 60.0, dataDir, mixing);
        std::printf("level %d (speed %d), %s: %zu frames, result %s; per frame: median %.4f ms, p99 %.4f ms, "
                    "max %.4f ms\n",
                    level, fastest, mixing ? "with headless sound mixing" : "game logic only", run.frameSeconds.size(),
                    run.result.c_str(), Percentile(run.frameSeconds, 0.5) * 1e3, Percentile(run.frameSeconds, 0.99) * 1e3,
                    run.frameSeconds.empty() ? 0.0
                                             : *std::max_element(run.frameSeconds.begin(), run.frameSeconds.end()) * 1e3);
        std::printf("  heap allocations: %lld in %lld of %zu frames\n", run.allocations, run.framesAllocating,
                    run.frameSeconds.size());
    }
    return 0;
}
