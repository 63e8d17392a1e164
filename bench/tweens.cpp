// The tween engine under load: 10,000 running tweens advanced once per frame, and the cost of
// starting a tween with a completion callback and killing it.
//
//   build-release/bench_tweens
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/ui/Image.h"
#include "platform/core/Tween.h"

using namespace zuv;

namespace {

// Runs three benchmarks, each in a headless world installed at its start and again at its end. The
// first fills a level with endless tweens and times the frame update alone. The other two start
// tweens on a single object: one times the kills and updates too, the other keeps them out of the
// timing. Where allocations are reported, they are the growth of a shared counter across the loop.
constexpr int kTweens = 10000;
constexpr double kFrame = 1.0 / 60.0;

// Each run tweens one kind of property, or an even mix of all five.
enum Kind { kLocalMove, kWorldMove, kFade, kScale, kRotate, kMix };
// Indexed by Kind, so the names must stay in the enum's order.
const char* const kKindNames[] = {"local moves", "world moves, OutSine",  "fades",
                                  "scales",      "incremental rotations", "even mix of the five"};

void StartTweens(int runKind, std::vector<GameObject*>& objects) {
    GameObject* level = GameObject::Create("level");
    for (int i = 0; i < kTweens; ++i) {
        GameObject* tile = GameObject::Create("tile", level);
        objects.push_back(tile);
        Transform& t = tile->transform();
        // kMix is 5, the number of kinds before it, so the mix cycles through them: tile 7 gives 7
        // % 5 = 2, a fade, and 10,000 tiles give 2,000 of each. A new kind has to go before kMix.
        switch (runKind == kMix ? i % kMix : runKind) {
            case kLocalMove:
                Tween::LocalMoveY(t, 2000, 10).SetLoops(-1);
                break;
            case kWorldMove:
                Tween::MoveZ(t, -200, 0.25f).SetEase(Ease::OutSine).SetLoops(-1);
                break;
            case kFade:
                Tween::Fade(*tile->AddComponent<Image>(), 0, 0.5f).SetEase(Ease::InCirc).SetLoops(-1);
                break;
            case kScale:
                Tween::Scale(t, 1.5f, 0.5f).SetLoops(-1);
                break;
            case kRotate:
                Tween::LocalRotate(t, {180, 0, 90}, 0.4f)
                    .SetEase(Ease::Linear)
                    .SetLoops(-1, LoopType::Incremental);
                break;
        }
    }
}

void BM_UpdateTenThousandTweens(benchmark::State& state) {
    Headless::Install();
    std::vector<GameObject*> objects;
    StartTweens(static_cast<int>(state.range(0)), objects);
    for (int i = 0; i < 10; ++i) Tweens::Update(kFrame);  // warm up: every tween has started
    long long before = bench::allocations.load();
    for (auto _ : state) Tweens::Update(kFrame);
    long long allocated = bench::allocations.load() - before;
    // Rate and invert together turn the count into time per tween: a frame of 500 microseconds
    // over 10,000 tweens shows as 50 ns.
    state.counters["per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocated) / static_cast<double>(state.iterations());
    state.SetLabel(kKindNames[state.range(0)]);
    Headless::Install();
}
BENCHMARK(BM_UpdateTenThousandTweens)->DenseRange(kLocalMove, kMix)->Unit(benchmark::kMicrosecond);

// Start with a completion callback, then kill by handle; the pool recycles on the next update,
// which runs every 1,000 tweens as a frame would.
void BM_StartAndKillTween(benchmark::State& state) {
    Headless::Install();
    // Up to 1,000 killed tweens wait for an update to recycle them; this asks for more room than
    // that, before the allocation count starts.
    Tweens::Reserve(2048);
    GameObject* object = GameObject::Create("o");
    Transform& t = object->transform();
    int completions = 0;
    int sinceUpdate = 0;
    long long before = bench::allocations.load();
    for (auto _ : state) {
        TweenRef tween = Tween::LocalMoveX(t, 10, 0.25f).OnComplete([&completions] { ++completions; });
        tween.Kill();
        if (++sinceUpdate == 1000) {
            Tweens::Update(kFrame);
            sinceUpdate = 0;
        }
    }
    state.counters["allocs_per_tween"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(completions);
    Headless::Install();
}
BENCHMARK(BM_StartAndKillTween);

// Start only: the part a caller waits for.
void BM_StartTweenWithCompletion(benchmark::State& state) {
    Headless::Install();
    Tweens::Reserve(4096);
    GameObject* object = GameObject::Create("o");
    Transform& t = object->transform();
    int completions = 0;
    int started = 0;
    for (auto _ : state) {
        Tween::LocalMoveX(t, 10, 0.25f).OnComplete([&completions] { ++completions; });
        if (++started == 1000) {
            // The clean-up is untimed, and done once per 1,000 starts because pausing the timer
            // has a cost of its own. The update follows the kill so that the pool can recycle the
            // tweens.
            state.PauseTiming();
            Tween::Kill(&t);
            Tweens::Update(kFrame);
            started = 0;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(completions);
    // Up to 999 tweens may still be pending, with callbacks that refer to the local completions,
    // so the reset comes before the function returns.
    Headless::Install();
}
BENCHMARK(BM_StartTweenWithCompletion);

}  // namespace

BENCHMARK_MAIN();
