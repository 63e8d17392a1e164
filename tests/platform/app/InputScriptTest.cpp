/*
 * Plays scripts of JSON lines against a small canvas and checks what reaches the game. Run parses
 * a text and steps headless frames; the engine's input hook lets the script put in its pointer and
 * key input, which the buttons turn into entries in clicks and the probe into entries in seen.
 * Errors come back through the trace listener as script-error events. These lists live in the
 * fixture and Run does not empty them, so a test that runs several scripts clears what it compares
 * in between.
 */
#include "platform/app/InputScript.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/app/Headless.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace zuv;

namespace {

// Writes down the frame's pointer and keys as the game would see them.
struct InputProbe : Component {
    // One entry for a frame with a press, a release or the space key; mere movement leaves none.
    // The number at its end is the pointer's x cut to a whole number.
    std::vector<std::string> seen;
    void Update() override {
        std::string s;
        if (Input::GetMouseButtonDown(0)) s += "down ";
        if (Input::GetMouseButtonUp(0)) s += "up ";
        if (Input::GetKeyDown(Key::Space)) s += "space ";
        if (!s.empty()) seen.push_back(s + std::to_string(static_cast<int>(Input::mousePosition().x)));
    }
};

// A canvas with buttons that log their clicks, an inactive one, two of the same name in different
// panels, and one covered by a picture.
class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Install();
        // Reads the fixture's script member anew at each poll, so Run can put another script in
        // its place without setting the hook again.
        Engine::Get().pollInput = [this] {
            Input::BeginFrame();
            script.BeforeInput();
        };
        traceListener = Trace::AddListener([this](const Trace::Event& e) { events.push_back(e); });
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        probe = canvas->AddComponent<InputProbe>();
        GameObject* menu = Panel(canvas, "MENU");
        Add(menu, "ButtonPlay", {-300, 0});
        Add(menu, "ButtonHome", {300, 0});
        Add(menu, "ButtonShop", {0, 500})->gameObject()->SetActive(false);
        GameObject* end = Panel(canvas, "ENDGAME");
        Add(end, "ButtonHome", {300, -600});
        Add(end, "ButtonRate", {-300, -600});
        GameObject* credit = Panel(canvas, "CREDIT");
        GameObject* box = GameObject::Create("Box", credit);
        Place(box, {0, 750}, {400, 300});
        Add(box, "ButtonCreditHide", {0, 0});
        GameObject* cover = GameObject::Create("Popup", canvas);
        // Lies over ENDGAME/ButtonRate and leaves ENDGAME/ButtonHome free: it reaches from x -500
        // to -100, the first button from -450 to -150, the second from 150 to 450.
        Place(cover, {-300, -600}, {400, 300});
        cover->AddComponent<Image>();
    }
    void TearDown() override {
        // The listener writes into this fixture's events, so it must go before the fixture does.
        Trace::RemoveListener(traceListener);
        Engine::Get().Reset();
    }

    static void Place(GameObject* o, Vector2 at, Vector2 size) {
        auto* r = o->AddComponent<RectTransform>();
        r->size = size;
        o->transform().SetLocalPosition({at.x, at.y, 0});
    }
    // A bare rectangle without an Image: three of these fill the same 1080 x 1920, and the buttons
    // in MENU must stay clickable under the panels added after it.
    GameObject* Panel(GameObject* parent, const char* name) {
        GameObject* o = GameObject::Create(name, parent);
        Place(o, {0, 0}, {1080, 1920});
        return o;
    }
    Button* Add(GameObject* parent, const std::string& name, Vector2 at) {
        GameObject* o = GameObject::Create(name, parent);
        Place(o, at, {300, 200});
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        // The label holds the parent's name because two buttons are called ButtonHome. The lambda
        // copies it, as the local string is gone when the click comes.
        std::string label = parent->name() + "/" + name;
        b->onClick = [this, label] { clicks.push_back(label); };
        return b;
    }

    // Plays a script until it fails, quits or has used up its frames, so one that waits for ever
    // still ends. A parse failure returns from Run alone, not from the calling test.
    void Run(const std::string& text, int frames = 60) {
        auto parsed = InputScript::Parse(text);
        ASSERT_TRUE(parsed.ok()) << parsed.error().message;
        script = std::move(*parsed);
        script.Start();
        for (int i = 0; i < frames && !script.failed() && !script.quitRequested(); ++i) Headless::Frame();
    }

    std::vector<Trace::Event> Events(const std::string& ev) const {
        std::vector<Trace::Event> out;
        for (const auto& e : events)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }

    InputScript script;
    InputProbe* probe = nullptr;
    std::vector<std::string> clicks;
    std::vector<Trace::Event> events;
    int traceListener = 0;
};

TEST_F(InputScriptTest, ClickPressesAndReleasesOnTheButtonsCentre) {
    Run(R"({"click":"MENU/ButtonPlay"}
{"click":"ButtonPlay"}
{"quit":true})");
    EXPECT_TRUE(script.quitRequested());
    EXPECT_FALSE(script.failed());
    EXPECT_EQ(clicks, (std::vector<std::string>{"MENU/ButtonPlay", "MENU/ButtonPlay"}));
    // Centre of the canvas (540) moved 300 to the left; press and release on successive frames.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down 240", "up 240", "down 240", "up 240"}));
}

// A panel's name finds its button through the objects between them (the close button sits in the
// panel's card), as long as no path ends with the names exactly; the names keep their order.
TEST_F(InputScriptTest, APanelsNameFindsItsButtonThroughTheObjectsBetween) {
    // The first path leaves out Box, the second is complete, and the third leaves out two objects
    // and is in lower case: letter case does not count.
    Run(R"({"click":"CREDIT/ButtonCreditHide"}
{"click":"Canvas/CREDIT/Box/ButtonCreditHide"}
{"click":"canvas/buttoncredithide"}
{"quit":true})");
    EXPECT_FALSE(script.failed());
    EXPECT_EQ(clicks, (std::vector<std::string>{"Box/ButtonCreditHide", "Box/ButtonCreditHide", "Box/ButtonCreditHide"}));
    struct Case {
        const char* path;
        const char* why;
    } cases[] = {
        {"Box/CREDIT/ButtonCreditHide", "no button's path ends with"},  // out of order
        {"CREDIT/Box", "no button's path ends with"},                   // the last name is the button's
        {"Canvas/ButtonHome", "is ambiguous: Canvas/MENU/ButtonHome, Canvas/ENDGAME/ButtonHome"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        events.clear();
        clicks.clear();
        Run(std::string(R"({"click":")") + c.path + R"("})");
        EXPECT_TRUE(script.failed());
        auto errors = Events("script-error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0]["why"].get<std::string>().find(c.why), std::string::npos) << errors[0]["why"];
    }
}

TEST_F(InputScriptTest, ClicksThatAreErrorsNameTheStepAndWhy) {
    struct Case {
        const char* path;
        const char* why;
    } cases[] = {
        {"ButtonNowhere", "no button's path ends with \"ButtonNowhere\""},
        {"Home", "no button's path ends with \"Home\""},  // names match whole, not in part
        {"MENU/ButtonShop", "is not active"},
        {"ButtonHome", "is ambiguous: Canvas/MENU/ButtonHome, Canvas/ENDGAME/ButtonHome"},
        {"ENDGAME/ButtonRate", "is covered at its centre by Canvas/Popup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        events.clear();
        clicks.clear();
        Run(std::string(R"({"t":0.1}
{"click":")") + c.path + R"("}
{"quit":true})");
        EXPECT_TRUE(script.failed());
        EXPECT_FALSE(script.quitRequested());  // the script stops at the error
        EXPECT_TRUE(clicks.empty());
        auto errors = Events("script-error");
        ASSERT_EQ(errors.size(), 1u);
        // Steps count from 1: the wait for 0.1 s is step 1, the click step 2.
        EXPECT_EQ(errors[0]["step"], 2);
        EXPECT_NE(errors[0]["why"].get<std::string>().find(c.why), std::string::npos) << errors[0]["why"];
    }
}

TEST_F(InputScriptTest, StepsWaitForTimeOrForTheNextMatchingEventThenTheirDelay) {
    // "after" only hears events that come after the previous step was done: the first "go" at
    // 0.2 s is before the wait for time 0.5 ends, so the click follows the second one (1.0 s).
    GameObject* clock = GameObject::Create("Clock");
    struct Emitter : Component {
        void Update() override {
            double t = Time::time();
            // The window is a little under half of a 1/60 s frame (0.0083 s) to each side, so at
            // that step one frame meets each moment and sends one event. The extra field is not in
            // the script and must not hinder the match.
            if (std::abs(t - 0.2) < 0.008 || std::abs(t - 1.0) < 0.008)
                Trace::Emit("panel", {{"name", "ENDGAME"}, {"open", true}, {"extra", 1}});
        }
    };
    clock->AddComponent<Emitter>();
    // The event at 1.0 s releases the second step, and its delay puts the click at about 1.25 s.
    // The third step asks for open false, which the emitter does not send, so quit is not reached.
    Run(R"({"t":0.5}
{"after":{"ev":"panel","name":"ENDGAME","open":true},"delay":0.25,"click":"ENDGAME/ButtonHome"}
{"after":{"ev":"panel","open":false}}
{"quit":true})",
        120);
    ASSERT_EQ(clicks, (std::vector<std::string>{"ENDGAME/ButtonHome"}));
    EXPECT_FALSE(script.quitRequested());  // still waiting for a closing panel
    EXPECT_FALSE(script.failed());
}

TEST_F(InputScriptTest, PointerAndKeysArriveInCanvasUnits) {
    Run(R"({"pointer":"down","x":100,"y":100}
{"pointer":"move","x":200,"y":100}
{"pointer":"up","x":300,"y":100}
{"key":"Space"}
{"quit":true})");
    // The move to 200 leaves no entry, and the key press finds the pointer where it was let go, at
    // 300.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down 100", "up 300", "space 300"}));
    EXPECT_TRUE(script.quitRequested());
}

TEST(InputScript, BadScriptsAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"{\"quit\":true}\n\nnot json", "line 3: not a JSON object"},
        {"{\"t\":1,\"after\":{\"ev\":\"x\"}}", "not both"},
        {"{\"click\":\"A\",\"quit\":true}", "one thing"},
        {"{\"pointer\":\"drag\",\"x\":1,\"y\":1}", "\"down\", \"move\" or \"up\""},
        {"{\"pointer\":\"down\",\"x\":1}", "needs \"x\" and \"y\""},
        {"{\"key\":\"Hyper\"}", "unknown key \"Hyper\""},
        {"{\"delay\":-1}", "0 or more"},
        {"{\"after\":{}}", "the fields of an event"},
        {"{\"clik\":\"ButtonPlay\"}", "unknown field \"clik\""},
        {"[1,2]", "not a JSON object"},
    };
    for (const Case& c : cases) {
        auto parsed = InputScript::Parse(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_NE(parsed.error().message.find(c.why), std::string::npos) << parsed.error().message;
    }
    // A letter is found in lower case and a digit by its bare character.
    EXPECT_EQ(InputScript::KeyNamed("q"), Key::Q);
    EXPECT_EQ(InputScript::KeyNamed("7"), Key::Digit7);
    EXPECT_EQ(InputScript::KeyNamed("Escape"), Key::Escape);
}

}  // namespace
