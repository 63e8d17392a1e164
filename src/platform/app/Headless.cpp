/*
 * Runs the engine by fixed steps on scripted input. Pointer, Tap and KeyPress queue events, each
 * stamped with a frame number; Install makes BeginAndDeliver the engine's input poll, which feeds
 * Input the events that are due. The queue and the frame length are shared by the whole process,
 * and Install resets them, so it comes before any injection.
 */
#include "platform/app/Headless.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Letterbox.h"

namespace zuv {
namespace {

struct Injected {
    bool isKey;
    Headless::Phase phase;
    Vector2 position;
    Key key;
    long long frame;  // delivered in this frame or the first one after it
};

double frameLength = 1.0 / 60.0;
std::vector<Injected> pending;
std::vector<Injected> later;

void BeginAndDeliver() {
    Input::BeginFrame();
    Headless::DeliverInjected();
}

long long UpcomingFrame() {
    return Engine::Get().frameCount() + 1;
}

}  // namespace

// Events go out in the order they were queued; those for a later frame keep their order in
// `later`, which then becomes the queue.
void Headless::DeliverInjected() {
    long long now = Engine::Get().frameCount();
    later.clear();
    for (const Injected& e : pending) {
        if (e.frame > now) {
            later.push_back(e);
            continue;
        }
        if (e.isKey) {
            Input::KeyDown(e.key);
            Input::KeyUp(e.key);
        } else if (e.phase == Headless::Phase::Down) {
            Input::PointerDown(e.position);
        } else if (e.phase == Headless::Phase::Move) {
            Input::PointerMove(e.position);
        } else {
            Input::PointerUp(e.position);
        }
    }
    pending.swap(later);
}

void Headless::Install(double seconds, uint32_t seed) {
    Engine& engine = Engine::Get();
    engine.Reset();
    frameLength = seconds;
    pending.clear();
    Input::Clear();
    Screen::SetSize(1080, 1920);
    Random::Seed(seed);
    engine.pollInput = BeginAndDeliver;
}

double Headless::frameSeconds() {
    return frameLength;
}

void Headless::Frame() {
    Engine::Get().Frame(frameLength);
}

void Headless::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

void Headless::RunSeconds(double seconds) {
    Engine& engine = Engine::Get();
    // The slack absorbs rounding: at 1/60 s a frame, 0.1 s is six frames, and a sum just short of
    // 0.1 must not start a seventh.
    double end = engine.time() + seconds - 1e-9;
    while (engine.time() < end) Frame();
}

void Headless::Pointer(Phase phase, Vector2 screen) {
    pending.push_back({false, phase, screen, Key::None, UpcomingFrame()});
}

// The pointer stays down across a frame boundary: at frame count 41 the press is stamped 42 and
// the release 43.
void Headless::Tap(Vector2 screen) {
    pending.push_back({false, Phase::Down, screen, Key::None, UpcomingFrame()});
    pending.push_back({false, Phase::Up, screen, Key::None, UpcomingFrame() + 1});
}

void Headless::KeyPress(Key key) {
    pending.push_back({true, Phase::Down, {}, key, UpcomingFrame()});
}

bool Headless::Screenshot(const std::string& path, const std::string& labelReport) {
    auto offscreen = Offscreen::Create(static_cast<int>(Letterbox::kCanvasWidth),
                                       static_cast<int>(Letterbox::kCanvasHeight));
    if (!offscreen) {
        Log::Line("screenshot: " + offscreen.error().message);
        return false;
    }
    // Declared after `offscreen`, whose renderer it draws with, so it is destroyed first.
    Renderer renderer((*offscreen)->renderer());
    renderer.Draw();
    Status saved = renderer.SaveScreenshot(path);
    if (saved && !labelReport.empty()) saved = renderer.SaveLabelReport(labelReport);
    if (!saved) Log::Line(saved.error().message);
    return saved.ok();
}

}  // namespace zuv
