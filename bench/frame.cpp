// One frame of the engine with 5,000 active components that each have a frame and a physics
// tick: at 60 frames per second and the default 1/120 s step, one Update and two FixedUpdates.
//
//   build-release/bench_frame
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"

using namespace zuv;

namespace {

struct Ticker : Component {
    float value = 0;
    void FixedUpdate() override { value += 1.0f; }
    void Update() override { value *= 0.5f; }
};

void BM_FrameOfFiveThousandComponents(benchmark::State& state) {
    Headless::Install();
    // Laid out like a level: groups of tiles under a few roots.
    for (int group = 0; group < 50; ++group) {
        GameObject* root = GameObject::Create("group");
        for (int i = 0; i < 100; ++i) GameObject::Create("tile", root)->AddComponent<Ticker>();
    }
    Engine& engine = Engine::Get();
    for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60.0);
    long long before = bench::allocations.load();
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
    Headless::Install();
}
BENCHMARK(BM_FrameOfFiveThousandComponents)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
