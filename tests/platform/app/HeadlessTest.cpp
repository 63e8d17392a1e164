/*
 * Checks that headless runs are driven by queued input and a fixed clock. Input calls made between
 * frames are picked up by the next frames, where a probe component records them as text, and a run
 * started again from Install gives the same text and time.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/ui/Text.h"
#include "platform/core/Tween.h"

using namespace zuv;

namespace {

// Writes down what Input says in each frame tick.
struct InputProbe : Component {
    std::vector<std::string> seen;
    void Update() override {
        std::string s;
        if (Input::GetMouseButtonDown(0)) s += "down ";
        if (Input::GetMouseButton(0)) s += "held ";
        if (Input::GetMouseButtonUp(0)) s += "up ";
        if (Input::GetKeyDown(Key::S)) s += "S ";
        s += std::to_string(static_cast<int>(Input::mousePosition().x));
        seen.push_back(s);
    }
};

}  // namespace

TEST(Headless, InjectedInputArrivesInTheNextFrames) {
    Headless::Install();
    auto* probe = GameObject::Create("probe")->AddComponent<InputProbe>();
    Headless::Tap({100, 200});
    Headless::Frames(3);
    // Down, move and key are all queued before one frame and arrive in it together, so the probe
    // sees the press already at the last position, 350.
    Headless::Pointer(Headless::Phase::Down, {300, 0});
    Headless::Pointer(Headless::Phase::Move, {350, 0});
    Headless::KeyPress(Key::S);
    Headless::Frame();
    Headless::Frame();
    Headless::Pointer(Headless::Phase::Up, {400, 0});
    Headless::Frame();
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down held 100", "up 100", "100", "down held S 350",
                                                     "held 350", "up 400"}));
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
}

TEST(Headless, RunsRepeatFromInstall) {
    auto run = [] {
        Headless::Install();
        auto* label = GameObject::Create("label")->AddComponent<Text>();
        Tween::Text(*label, "987654", 1);
        std::string shown;
        for (int i = 0; i < 20; ++i) {
            Headless::Frame();
            shown += label->text() + " ";
        }
        return shown;
    };
    // Each run installs afresh, so the clock below counts only the second one: 20 frames of 1/60 s
    // and then 0.5 s, about 0.833 s.
    EXPECT_EQ(run(), run()) << "scrambled digits repeat";
    Headless::RunSeconds(0.5);
    EXPECT_NEAR(Engine::Get().time(), 20.0 / 60 + 0.5, 1e-9);
}
