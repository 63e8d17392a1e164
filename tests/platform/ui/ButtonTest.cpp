#include "UiFixture.h"

using namespace zuv;
using Phase = Headless::Phase;

namespace {

// A 300 x 100 button at the canvas centre: x 390..690, y 910..1010.
constexpr Vector2 kInside{540, 960};
constexpr Vector2 kInsideEdge{685, 1005};
constexpr Vector2 kOutside{540, 1200};

struct ButtonTest : test::UiFixture {
    int clicks = 0;
    Button* button = nullptr;
    void SetUp() override {
        UiFixture::SetUp();
        button = MakeButton(canvas, {0, 0}, {300, 100}, clicks);
    }
};

}  // namespace

TEST_F(ButtonTest, FiresOnReleaseInsideWhenThePressBeganOnIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<Phase, Vector2>> steps;
        int clicks;
    };
    const Case cases[] = {
        {"press and release inside", {{Phase::Down, kInside}, {Phase::Up, kInside}}, 1},
        {"moved within, released at the edge", {{Phase::Down, kInside}, {Phase::Move, kInsideEdge}, {Phase::Up, kInsideEdge}}, 1},
        {"released outside", {{Phase::Down, kInside}, {Phase::Move, kOutside}, {Phase::Up, kOutside}}, 0},
        {"press began elsewhere", {{Phase::Down, kOutside}, {Phase::Move, kInside}, {Phase::Up, kInside}}, 0},
        {"left and came back", {{Phase::Down, kInside}, {Phase::Move, kOutside}, {Phase::Move, kInside}, {Phase::Up, kInside}}, 1},
    };
    for (const Case& c : cases) {
        clicks = 0;
        for (auto [phase, at] : c.steps) {
            Press(phase, at);
            if (phase == Phase::Down) {
                EXPECT_EQ(clicks, 0) << c.what << ": fired on the press";
            }
        }
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(ButtonTest, InactiveOrNonInteractableButtonsTakeNoInput) {
    button->gameObject()->SetActive(false);
    Press(Phase::Down, kInside);
    Press(Phase::Up, kInside);
    EXPECT_EQ(clicks, 0);

    button->gameObject()->SetActive(true);
    button->interactable = false;
    Press(Phase::Down, kInside);
    Press(Phase::Up, kInside);
    EXPECT_EQ(clicks, 0);

    // Deactivated between press and release: the release fires nothing.
    button->interactable = true;
    Press(Phase::Down, kInside);
    button->gameObject()->SetActive(false);
    Press(Phase::Up, kInside);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, TopmostElementTakesThePress) {
    // A label on the button does not block it; a picture drawn later over it does.
    GameObject* caption = Element("Caption", button->gameObject(), {0, 0}, {300, 100});
    caption->AddComponent<Text>()->SetText("Play");
    Press(Phase::Down, kInside);
    Press(Phase::Up, kInside);
    EXPECT_EQ(clicks, 1);

    GameObject* cover = Element("Cover", canvas, {0, 0}, {1080, 1920});
    auto* image = cover->AddComponent<Image>();
    Press(Phase::Down, kInside);
    Press(Phase::Up, kInside);
    EXPECT_EQ(clicks, 1);

    // A picture that is not a raycast target lets the press through.
    image->raycastTarget = false;
    Press(Phase::Down, kInside);
    Press(Phase::Up, kInside);
    EXPECT_EQ(clicks, 2);

    // Of two overlapping buttons, the later (drawn on top) one fires.
    int topClicks = 0;
    MakeButton(canvas, {100, 0}, {300, 100}, topClicks);
    Press(Phase::Down, {600, 960});
    Press(Phase::Up, {600, 960});
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, LayoutFollowsAnchorsPivotsAndParents) {
    // A panel anchored to the top left corner, a button in its bottom right.
    GameObject* panel = Element("Panel", canvas, {200, -300}, {400, 600});
    auto* panelRect = panel->GetComponent<RectTransform>();
    panelRect->anchor = {0, 1};
    panelRect->pivot = {0, 1};  // the panel spans x 200..600, y 1020..1620
    int corner = 0;
    Button* b = MakeButton(panel, {0, 0}, {100, 100}, corner);
    auto* rect = b->GetComponent<RectTransform>();
    rect->anchor = {1, 0};
    rect->pivot = {1, 0};  // x 500..600, y 1020..1120
    for (auto [at, expected] : {std::pair{Vector2{550, 1070}, 1}, std::pair{Vector2{450, 1070}, 1}}) {
        Press(Phase::Down, at);
        Press(Phase::Up, at);
        EXPECT_EQ(corner, expected);
    }
    // Scaling the panel by 2 from its pivot doubles where the button sits.
    panel->transform().SetLocalScale({2, 2, 1});  // the button is now x 800..1000, y 420..620 from the pivot
    Press(Phase::Down, {900, 520});
    Press(Phase::Up, {900, 520});
    EXPECT_EQ(corner, 2);
}
