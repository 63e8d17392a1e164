// The ad network's cost to a frame: the main thread's share when nothing is due (every frame of the
// game), and a frame in lockstep that wakes the network's thread, has it raise one event and queues
// the event to the main thread, as a load's answer does.
//
//   build-release/bench_ads
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "platform/ads/AdNetwork.h"
#include "platform/app/Headless.h"
#include "platform/core/MainThread.h"

using namespace zuv;

namespace {

constexpr double kFrame = 1.0 / 60.0;

void IdleFrame(benchmark::State& state) {
    AdNetwork& network = AdNetwork::Get();
    network.Reset();
    long long before = bench::allocations.load();
    for (auto _ : state) network.Advance(kFrame);
    state.counters["allocations/frame"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(IdleFrame);

void FrameWithALoadAnswer(benchmark::State& state) {
    AdNetwork& network = AdNetwork::Get();
    network.Reset();
    AdSettings settings;
    settings.latency = 0;  // every load's answer falls due in the next frame
    network.Configure(settings);
    auto ad = InterstitialAd::Create(AdNetwork::kTestInterstitialAndroid);
    int answers = 0;
    ad->onAdLoaded = [&answers] { MainThread::Post([&answers] { ++answers; }); };
    for (auto _ : state) {
        state.PauseTiming();
        ad->LoadAd(AdRequest{});
        state.ResumeTiming();
        network.Advance(kFrame);  // the thread raises the answer; Advance waits for it
        MainThread::Drain();
    }
    state.counters["answers"] = answers;
    ad->Destroy();
    network.Reset();
}
BENCHMARK(FrameWithALoadAnswer)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
