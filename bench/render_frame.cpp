// One heavy frame at the 1080 x 1920 canvas: 300 world sprites, the ball, 200 particles and 60
// interface elements of which 20 are labels, 5 of them changing every frame. Run it in a window
// under a virtual display with the software rasteriser:
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1200x2000x24" build/bench_render_frame
// Without a display it draws into memory. Reported:
//   BuildAndSubmit: CPU time of Renderer::Draw (our code laying out and submitting the geometry),
//                   with the allocations it made per frame;
//   WholeFrame:     Draw plus present, i.e. including the software rasteriser and the blit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "AllocationCounter.h"
#include "platform/app/Headless.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Offscreen.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/BallPatterns.h"

using namespace zuv;

namespace {

// [SECTION] Scene

std::vector<Text*> changing;

void BuildScene() {
    GameObject* root = GameObject::Create("Bench");
    GameObject* cam = GameObject::Create("Camera", root);
    cam->transform().SetPosition({0, -700, -300});
    cam->transform().SetEulerAngles({-71, 0, 0});
    cam->AddComponent<Camera>();

    uint32_t seed = 1;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    auto sprite = [&](const char* art, Vector3 at, Vector2 size, Color color, int order) {
        GameObject* go = GameObject::Create("Sprite", root);
        go->transform().SetPosition(at);
        auto* s = go->AddComponent<SpriteRenderer>();
        s->sprite = art;
        s->size = size;
        s->color = color;
        s->sortingOrder = order;
    };
    sprite("white", {0, 6000, 2000}, {9000, 6000}, Color::RGB(0x202838), -20);  // background
    sprite("white", {0, 4000, 0}, {700, 9000}, Color::RGB(0x5A6478), -10);       // road
    for (int i = 0; i < 298; ++i)
        sprite(i % 10 == 0 ? "rounded" : "white", {next() * 600 - 300, 100 + i * 30.0f, 0}, {180, 120},
               Color::RGB(0xE02828 + static_cast<uint32_t>(i)), 0);

    GameObject* ball = GameObject::Create("Ball", root);
    ball->transform().SetPosition({0, 200, -90});
    scene::UseBallPatterns();
    auto* mesh = ball->AddComponent<MeshRenderer>();
    mesh->radius = 70;
    mesh->material = {"bench", Color::RGB(0xFFC800), Color::RGB(0x2040FF), 1, 0.6f};

    for (int i = 0; i < 4; ++i) {
        GameObject* fx = GameObject::Create("Effect", root);
        fx->transform().SetPosition({-300 + 200.0f * i, 600, -100});
        auto* p = fx->AddComponent<ParticleSystem>();
        p->burstCount = 50;
        p->lifetime = 1e6f;  // the 200 particles stay alive for the whole run
        p->speed = 100;
        p->Play();
    }

    GameObject* canvas = GameObject::Create("Canvas", root);
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 40; ++i) {
        GameObject* go = GameObject::Create("Image", canvas);
        auto* rect = go->AddComponent<RectTransform>();
        rect->size = {200, 90};
        go->transform().SetLocalPosition({-400 + (i % 5) * 200.0f, -800 + (i / 5) * 200.0f, 0});
        auto* image = go->AddComponent<Image>();
        image->sprite = i % 2 ? "rounded" : "";
        image->color = Color::RGB(0x2C6BED, 0.8f);
    }
    for (int i = 0; i < 20; ++i) {
        GameObject* go = GameObject::Create("Label", canvas);
        auto* rect = go->AddComponent<RectTransform>();
        rect->size = {500, 80};
        go->transform().SetLocalPosition({-250 + (i % 2) * 500.0f, 900 - (i / 2) * 90.0f, 0});
        auto* label = go->AddComponent<Text>();
        label->fontSize = 56;
        label->SetText(i % 3 ? "Level <color=yellow>12</color> Song" : "Score 0");
        if (i < 5) changing.push_back(label);
    }
}

// [SECTION] Benchmarks

struct Target {
    std::unique_ptr<Window> window;   // null when drawing into memory
    std::unique_ptr<Offscreen> memory;  // when there is no display
    std::unique_ptr<Renderer> drawer;
    long long frame = 0;

    void Open() {
        Headless::Install();
        WindowOptions options;
        options.width = 1080;
        options.height = 1920;
        options.software = true;
        options.vsync = false;
        if (std::getenv("DISPLAY")) {
            auto opened = Window::Open(options);
            if (opened) window = std::move(*opened);
        }
        if (!window) {
            std::fprintf(stderr, "no display: drawing into memory\n");
            memory = std::move(*Offscreen::Create(1080, 1920));
            Screen::SetSize(1080, 1920);
        }
        drawer = std::make_unique<Renderer>(window ? window->renderer() : memory->renderer());
        BuildScene();
        // Warm the caches: art, glyphs, layouts, and the digits the changing labels will show.
        for (int i = 0; i < 10; ++i) {
            Step();
            drawer->Draw();
            Present();
        }
    }
    void Step() {
        // The game's side of the frame: five labels change, the engine ticks.
        char text[32];
        ++frame;
        for (Text* label : changing) {
            std::snprintf(text, sizeof text, "Score %lld", frame);
            label->SetText(text);
        }
        Headless::Frame();
    }
    void Present() {
        if (window) {
            window->Present();
        } else {
            memory->Present();
        }
    }
};

Target& Shared() {
    static Target target = [] {
        Target t;
        t.Open();
        return t;
    }();
    return target;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Manual timing: the game's frame and the present stay outside the measured span without the
// cost of pausing the benchmark's clock.
void BuildAndSubmit(benchmark::State& state) {
    Target& t = Shared();
    long long allocs = 0, frames = 0;
    for (auto _ : state) {
        t.Step();
        long long before = bench::allocations.load();
        Clock::time_point start = Clock::now();
        t.drawer->Draw();
        Clock::time_point end = Clock::now();
        allocs += bench::allocations.load() - before;
        ++frames;
        t.Present();
        state.SetIterationTime(Seconds(start, end));
    }
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["drawCalls"] = t.drawer->stats().drawCalls;
    state.counters["vertices"] = t.drawer->stats().vertices;
    state.counters["window"] = t.window ? 1 : 0;
}

void WholeFrame(benchmark::State& state) {
    Target& t = Shared();
    for (auto _ : state) {
        t.Step();
        Clock::time_point start = Clock::now();
        t.drawer->Draw();
        t.Present();
        state.SetIterationTime(Seconds(start, Clock::now()));
    }
}

BENCHMARK(BuildAndSubmit)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300);
BENCHMARK(WholeFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
