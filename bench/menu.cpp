// The menu screen, headless, with the real catalogue, art names and songs of the build:
//   IdleMenuFrame     one frame of the idle level tab while the preview plays and the 64 spectrum
//                     bars move (game code, interface layout and pointer handling, the headless
//                     mixer that a window runs on its audio thread), with its heap allocations;
//   IdleMenuDraw      Renderer::Draw of that frame: in a window when there is a display
//                     (SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1200x2000x24" build-release/bench_menu),
//                     else into memory, where the software rasteriser runs inside Draw;
//   BuildList/N       LoadDataLevel with N catalogue levels and the first frame that lays the list
//                     out; the preview song is opened first, outside the measured time;
//   OpenPreviewSong   what LoadDataLevel adds for the preview: reading and opening song_1.
//
//   build-release/bench_menu
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "AllocationCounter.h"
#include "audio/MUSIC.h"
#include "gameplay/GAMEPLAY.h"
#include "menu/MENUGAME.h"
#include "platform/app/Headless.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/io/Resources.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/RectTransform.h"
#include "progress/DATA.h"
#include "scene/DownloadPanels.h"
#include "scene/MenuScreen.h"
#include "scene/PlayWorld.h"
#include "scene/RunManagers.h"

using namespace zuv;

namespace {

std::string Scratch() {
    static std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / ("zuv_bench_menu_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::string Catalogue(int count) {
    std::string s = R"({"Level": [)";
    for (int id = 1; id <= count; ++id) {
        if (id > 1) s += ",";
        s += R"({"id": )" + std::to_string(id) + R"(, "name": "Pulse of the City )" + std::to_string(id) +
             R"(", "singer": "Luma Drift ft. Sora Kei", "speed": 900, "type": 0, "price": )" +
             std::to_string(id > 3 ? 100 * id : 0) + R"(, "ishot": )" + (id % 3 == 0 ? "true" : "false") + "}";
    }
    return s + "]}";
}

// The managers, the play world and the menu screen as the game builds them; the list not yet.
MENUGAME* BuildMenu(const std::string& catalogue) {
    Headless::Install();
    KeyValueStore::OpenAt(Scratch() + "/progress.db");
    Files::SetDataDir(Scratch());
    DATA::listLevels.clear();
    scene::BuildRunManagers(true);
    DATA::strData = catalogue;
    DATA::getJsonDataLevel();
    scene::PlayWorld world = scene::BuildPlayWorld();
    scene::MenuScreen menu = scene::BuildMenuScreen(world.screen->gameObject());
    world.screen->MENUG = menu.root;
    scene::BuildSongDelivery(nullptr, *world.screen, menu.root);
    world.screen->gameObject()->SetActive(false);
    DATA::instance->GetDiamondMenu();
    Headless::Frame();
    return menu.menu;
}

int MovingBars() {
    int moving = 0;
    for (const auto& bar : MUSIC::instance->visualizerObjects)
        moving += bar->GetComponent<RectTransform>()->size.y > MUSIC::instance->minHeight + 1;
    return moving;
}

std::string RealCatalogue() {
    Result<std::string> text = Resources::LoadText("Level");
    return text ? *text : Catalogue(12);
}

void BM_IdleMenuFrame(benchmark::State& state) {
    BuildMenu(RealCatalogue())->LoadDataLevel();
    Headless::RunSeconds(5);  // overlay gone, the preview at full volume
    long long before = bench::allocations.load();
    int moving = 0;
    for (auto _ : state) {
        Headless::Frame();
        moving = std::max(moving, MovingBars());
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["bars_moving"] = moving;
    Headless::Install();
}
BENCHMARK(BM_IdleMenuFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Manual timing: only Renderer::Draw is measured, the game's frame and the present stay outside.
void BM_IdleMenuDraw(benchmark::State& state) {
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
    BuildMenu(RealCatalogue())->LoadDataLevel();
    Headless::RunSeconds(5);
    auto present = [&] { window ? window->Present() : memory->Present(); };
    for (int i = 0; i < 10; ++i) {  // pictures rasterised once, glyphs and layouts cached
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
BENCHMARK(BM_IdleMenuDraw)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

void BM_BuildList(benchmark::State& state) {
    const std::string catalogue = Catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        MENUGAME* menu = BuildMenu(catalogue);
        // The preview is measured on its own below.
        DATA::instance->Set_Level_Selected(99999);
        state.ResumeTiming();
        menu->LoadDataLevel();
        Headless::Frame();
        state.PauseTiming();
        Headless::Install();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildList)->Arg(12)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenPreviewSong(benchmark::State& state) {
    BuildMenu(Catalogue(1));
    for (auto _ : state) {
        Result<std::vector<uint8_t>> bytes = Resources::LoadBytes("songs/song_1.ogg");
        if (!bytes) {
            state.SkipWithError("songs/song_1.ogg is not built");
            break;
        }
        auto clip = AudioClip::FromOgg(std::move(*bytes), "song_1.ogg", true);
        MUSIC::instance->PlayMainMusic_L1(clip ? *clip : nullptr);
    }
    Headless::Install();
}
BENCHMARK(BM_OpenPreviewSong)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
