// The shop tab and the settings tab with the credits open, as the check scenes build them:
//   ShopTabFrame      one headless frame with the shop tab shown (game code, interface layout and
//                     pointer handling), with its heap allocations;
//   ShopTabDraw       Renderer::Draw of that frame, twelve ball previews included: in a window when
//                     there is a display (SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1200x2000x24"
//                     build-release/bench_shop), else into memory with the software rasteriser;
//   CreditsDraw       the same for the settings tab under the credits panel;
//   SelectSkin        one press of a select button: the store write, the marks moved.
//
//   build-release/bench_shop
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "AllocationCounter.h"
#include "platform/app/Headless.h"
#include "platform/io/KeyValueStore.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "progress/DATA.h"
#include "scene/MenuScreen.h"
#include "scene/ShopCheckScene.h"
#include "shop/InfoShop.h"
#include "shop/ShopManager.h"

using namespace zuv;

namespace {

std::string Scratch() {
    static std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / ("zuv_bench_shop_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void Build(int tab, bool credits) {
    Headless::Install();
    KeyValueStore::OpenAt(Scratch() + "/progress.db");
    scene::ShopCheckScene::Build(tab, credits);
    Headless::Frames(10);
}

void BM_ShopTabFrame(benchmark::State& state) {
    Build(scene::kTabShop, false);
    long long before = bench::allocations.load();
    for (auto _ : state) Headless::Frame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
    Headless::Install();
}
BENCHMARK(BM_ShopTabFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Manual timing: only Renderer::Draw is measured.
void Draw(benchmark::State& state, int tab, bool credits) {
    Headless::Install();
    std::unique_ptr<Window> window;
    std::unique_ptr<Offscreen> memory;
    if (std::getenv("DISPLAY")) {
        WindowOptions options;
        options.width = 540;
        options.height = 960;
        options.software = true;
        options.vsync = false;
        if (auto opened = Window::Open(options)) window = std::move(*opened);
    }
    if (!window) {
        auto made = Offscreen::Create(1080, 1920);
        if (!made) {
            state.SkipWithError(made.error().message.c_str());
            return;
        }
        memory = std::move(*made);
    }
    Renderer renderer(window ? window->renderer() : memory->renderer());
    Build(tab, credits);
    auto present = [&] { window ? window->Present() : memory->Present(); };
    for (int i = 0; i < 10; ++i) {  // pictures and balls rasterised once, glyphs and layouts cached
        Headless::Frame();
        renderer.Draw();
        present();
    }
    long long allocs = 0;
    for (auto _ : state) {
        Headless::Frame();
        long long before = bench::allocations.load();
        auto start = std::chrono::steady_clock::now();
        renderer.Draw();
        auto end = std::chrono::steady_clock::now();
        allocs += bench::allocations.load() - before;
        present();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["window"] = window ? 1 : 0;
    Headless::Install();
}

void BM_ShopTabDraw(benchmark::State& state) { Draw(state, scene::kTabShop, false); }
BENCHMARK(BM_ShopTabDraw)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

void BM_CreditsDraw(benchmark::State& state) { Draw(state, scene::kTabSetting, true); }
BENCHMARK(BM_CreditsDraw)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

void BM_SelectSkin(benchmark::State& state) {
    Build(scene::kTabShop, false);
    for (int id = 1; id <= 2; ++id) DATA::instance->Set_Item(id);
    for (auto& entry : ShopManager::instance->lstShopBall) entry->LoadBall(entry->id);
    int next = 1;
    for (auto _ : state) {
        ShopManager::instance->lstShopBall[static_cast<size_t>(next)]->ButtonSelect_Click();
        next = 3 - next;
    }
    Headless::Install();
}
BENCHMARK(BM_SelectSkin)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
