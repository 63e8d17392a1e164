// The cost of the platform services the game leans on between frames: one durable progress write,
// one progress read, and reading a song out of its archive. Run in a Release-like build:
//   build/bench_services --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/io/Archive.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"

namespace {

// A scratch folder on the same disk as the system's temporary files.
struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zuvbench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// WAL + synchronous=FULL: each SetInt is committed and fsynced before it returns.
void BM_StoreDurableWrite(benchmark::State& state) {
    Scratch scratch;
    zuv::KeyValueStore store(scratch.path + "/progress.db");
    int32_t value = 0;
    for (auto _ : state) {
        if (!store.SetInt("KEY_DIAMOND", ++value)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_StoreDurableWrite)->Unit(benchmark::kMicrosecond);

// A read of one of the game's few hundred keys through the prepared statement.
void BM_StoreRead(benchmark::State& state) {
    Scratch scratch;
    zuv::KeyValueStore store(scratch.path + "/progress.db");
    for (int id = 1; id <= 300; ++id) store.SetInt("KEY_LEVEL_STAR" + std::to_string(id), 3);
    int id = 0;
    std::string key = "KEY_LEVEL_STAR";
    for (auto _ : state) {
        key.resize(14);
        key += std::to_string(id++ % 300 + 1);
        benchmark::DoNotOptimize(store.GetInt(key));
    }
}
BENCHMARK(BM_StoreRead)->Unit(benchmark::kMicrosecond);

// Open a downloaded song archive, read its 5 MB clip (checksum included) and close it.
void BM_ArchiveRead5MB(benchmark::State& state) {
    Scratch scratch;
    std::vector<uint8_t> song(5 * 1024 * 1024);
    std::mt19937 random(5);
    for (auto& b : song) b = static_cast<uint8_t>(random());  // Ogg data does not compress
    std::string path = scratch.path + "/song_7";
    if (!zuv::Archive::Write(path, {{"song_7.ogg", song}})) state.SkipWithError("cannot write the archive");
    for (auto _ : state) {
        auto archive = zuv::Archive::Open(path);
        if (!archive) {
            state.SkipWithError("cannot open the archive");
            break;
        }
        auto entry = archive->ReadEntry("song_7.ogg", 64 * 1024 * 1024);
        if (!entry || entry->size() != song.size()) state.SkipWithError("cannot read the entry");
        benchmark::DoNotOptimize(entry);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(song.size()));
}
BENCHMARK(BM_ArchiveRead5MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
