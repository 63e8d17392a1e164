// Any text as a scripted player (--input): parsed, then run for a few seconds of game time against
// a headless canvas of buttons, with trace events for its "after" steps to wait for. A bad script
// is refused or stops with a script error, never a crash.
#include <cstdint>
#include <string>

#include "platform/app/Headless.h"
#include "platform/app/InputScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/io/Trace.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {

constexpr int kFrames = 90;

zuv::GameObject* Place(zuv::GameObject* o, zuv::Vector2 at, zuv::Vector2 size) {
    auto* r = o->AddComponent<zuv::RectTransform>();
    r->size = size;
    o->transform().SetLocalPosition({at.x, at.y, 0});
    return o;
}

// Two panels with buttons of the game's names (one name twice, one button hidden, one covered);
// every click is traced, as the game traces its panels, so "after" steps find events.
struct Screen {
    zuv::InputScript script;
    int clicks = 0;

    Screen() {
        zuv::Log::SetEcho(false);
        zuv::Headless::Install();
        zuv::Engine::Get().pollInput = [this] {
            zuv::Input::BeginFrame();
            script.BeforeInput();
        };
        zuv::GameObject* canvas = zuv::GameObject::Create("Canvas");
        canvas->AddComponent<zuv::Canvas>();
        zuv::GameObject* menu = Place(zuv::GameObject::Create("MENU", canvas), {0, 0}, {1080, 1920});
        Add(menu, "ButtonPlay", {-300, 0});
        Add(menu, "ButtonHome", {300, 0});
        Add(menu, "ButtonShop", {0, 500})->SetActive(false);
        zuv::GameObject* end = Place(zuv::GameObject::Create("ENDGAME", canvas), {0, 0}, {1080, 1920});
        Add(end, "ButtonHome", {300, -600});
        Add(end, "ButtonRate", {-300, -600});
        Place(zuv::GameObject::Create("Popup", canvas), {-300, -600}, {400, 300})->AddComponent<zuv::Image>();
    }

    zuv::GameObject* Add(zuv::GameObject* parent, const std::string& name, zuv::Vector2 at) {
        zuv::GameObject* o = Place(zuv::GameObject::Create(name, parent), at, {300, 200});
        o->AddComponent<zuv::Image>();
        auto* button = o->AddComponent<zuv::Button>();
        std::string panel = parent->name();
        button->onClick = [this, panel] {
            ++clicks;
            zuv::Trace::Emit("panel", {{"name", panel}, {"open", clicks % 2 == 1}});
        };
        return o;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Screen screen;
    int badStep = 0;
    auto parsed = zuv::InputScript::Parse(std::string(reinterpret_cast<const char*>(data), size), &badStep);
    if (!parsed) return 0;
    screen.script = std::move(*parsed);
    screen.script.Start();
    for (int i = 0; i < kFrames && !screen.script.failed() && !screen.script.quitRequested(); ++i)
        zuv::Headless::Frame();
    screen.script = zuv::InputScript();  // stops listening before the next input
    return 0;
}
