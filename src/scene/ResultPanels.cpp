#include "scene/ResultPanels.h"

#include <functional>
#include <string>

#include "gameplay/GAMEPLAY.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "progress/DATA.h"
#include "scene/CountdownRing.h"
#include "scene/UiParts.h"

using namespace zuv;

namespace scene {
namespace {

// [SECTION] Colours

constexpr uint32_t kGreen = 0x2ED573;   // continue
constexpr uint32_t kGold = 0xFFB020;    // rewards paid in diamonds
constexpr uint32_t kBlue = 0x3A86FF;    // restart
constexpr uint32_t kPurple = 0x8A5CFF;  // home
constexpr uint32_t kRed = 0xFF4D6D;     // close
constexpr uint32_t kCyan = 0x5FE3FF;    // diamond figures
constexpr uint32_t kPale = 0xC9D3FF;    // captions

// [SECTION] Building blocks

GameObject* Node(GameObject* parent, std::string name, Vector2 anchor, Vector2 size, Vector2 at) {
    GameObject* o = GameObject::Create(std::move(name), parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchor = anchor;
    r->size = size;
    o->transform().SetLocalPosition({at.x, at.y, 0});
    return o;
}

GameObject* Node(GameObject* parent, std::string name, Vector2 size, Vector2 at) {
    return Node(parent, std::move(name), {0.5f, 0.5f}, size, at);
}

Image* Picture(GameObject* o, std::string sprite, Color color = Color{}) {
    auto* image = o->AddComponent<Image>();
    image->sprite = std::move(sprite);
    image->color = color;
    return image;
}

Text* Label(GameObject* parent, std::string name, std::string_view text, int fontSize, Vector2 size,
            Vector2 at, Color color = Color{}, bool bold = true) {
    GameObject* o = Node(parent, std::move(name), size, at);
    auto* label = o->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->color = color;
    label->bold = bold;
    return label;
}

// A dimmed backdrop over the whole screen that also keeps presses from the world below.
GameObject* Panel(GameObject* screen, const char* name, float dim) {
    GameObject* o = Node(screen, name, {1080, 1920}, {0, 0});
    Picture(o, "", Color{0, 0, 0, dim});
    return o;
}

// Buttons: a tinted picture with an optional icon and caption; the object carries the handler's
// name and is a direct child of its panel, so "ENDGAME/ButtonHome" names it.
GameObject* MakeButton(GameObject* parent, const char* name, const char* sprite, uint32_t tint, Vector2 size,
                       Vector2 at, std::function<void()> onClick) {
    GameObject* o = Node(parent, name, size, at);
    Picture(o, sprite, Color::RGB(tint));
    o->AddComponent<zuv::Button>()->onClick = std::move(onClick);
    return o;
}

void Icon(GameObject* button, const char* sprite, Vector2 size, Vector2 at) {
    Picture(Node(button, "Icon", size, at), sprite);
}

// A wide button that plays an advertisement; a diamond after the caption says it pays diamonds.
GameObject* PillButton(GameObject* parent, const char* name, uint32_t tint, Vector2 at,
                       std::string_view caption, bool paysDiamonds, std::function<void()> onClick) {
    GameObject* b = MakeButton(parent, name, "panel_button_pill", tint, {640, 170}, at, std::move(onClick));
    Icon(b, "panel_icon_ad", {96, 80}, {-220, 4});
    Label(b, "Caption", caption, 68, {380, 120}, {paysDiamonds ? 10.0f : 50.0f, 6},
          ui::CaptionOn(Color::RGB(tint)));
    if (paysDiamonds) Icon(b, "panel_diamond", {84, 74}, {150, 6});
    return b;
}

// A diamond with a figure beside it, the pair centred on the panel: the figure grows to the right.
Text* DiamondFigure(GameObject* body, const char* name, float y, Color color) {
    Picture(Node(body, "Diamond", {120, 105}, {-120, y}), "panel_diamond");
    Text* figure = Label(body, name, "0", 110, {360, 150}, {130, y}, color);
    figure->alignment = TextAlign::Left;
    return figure;
}

// [SECTION] The panels

void BuildContinues(GameObject* screen, GAMEPLAY& g) {
    GameObject* panel = Panel(screen, "CONTINUES", 0.72f);
    GameObject* body = Node(panel, "Body", {860, 1040}, {0, 40});
    Picture(body, "panel_card");
    Label(body, "Title", "CONTINUE?", 96, {800, 130}, {0, 400});
    GameObject* ring = Node(body, "Ring", {420, 420}, {0, 100});
    Picture(ring, "countdown_ring");
    // The arc over the ring's track (r 196, 28 wide on the 440 art), drained by the countdown.
    Image* arc = Picture(Node(ring, "Arc", {402, 402}, {0, 0}), "", Color::RGB(0xFF5D8F));
    arc->ringWidth = 27;
    arc->raycastTarget = false;
    ring->AddComponent<CountdownRing>()->arc = arc;
    g.txtContinues = Label(ring, "txtContinues", "10", 220, {400, 260}, {0, 0});
    PillButton(panel, "Button_AdsContinues", kGreen, {0, -200}, "Continue", false,
               [&g] { g.Button_AdsContinues_Click(); });
    GameObject* no = Node(panel, "Button_Nothank", {520, 110}, {0, -360});
    Picture(no, "", Color{1, 1, 1, 0});  // the caption alone shows; the whole line takes the press
    no->AddComponent<zuv::Button>()->onClick = [&g] { g.Button_Nothank_Click(); };
    Label(no, "Caption", "No, thanks", 60, {520, 100}, {0, 0}, Color::RGB(kPale), false);
    panel->SetActive(false);
    g.CONTINUES = panel;
}

Text* BuildWinner(GameObject* screen, GAMEPLAY& g) {
    GameObject* panel = Panel(screen, "WINNER", 0.72f);
    // The card holds what stays; the bonus button hangs under it, so the card is whole without it
    // once the bonus is taken.
    GameObject* body = Node(panel, "WinScale", {900, 780}, {0, 200});
    Picture(body, "panel_card");
    body->transform().SetLocalScale({0, 0, 0});  // the first win pops it in
    g.WinScale = body->GetComponent<RectTransform>();

    Picture(Node(body, "Rays", {520, 520}, {0, 160}), "win_rays", Color{1, 1, 1, 0.6f});
    Picture(Node(body, "Trophy", {280, 300}, {0, 160}), "win_trophy");
    Label(body, "Title", "LEVEL COMPLETE!", 74, {880, 120}, {0, -80}, Color::RGB(0xFFE27A));
    Text* total = DiamondFigure(body, "txtDiamondWin", -250, Color{});

    g.ButtonGetDiamondWin = PillButton(panel, "ButonAdsRewardWin", kGold, {0, -330}, "+50", true,
                                       [&g] { g.ButonAdsRewardWin_Click(); });

    GameObject* close = MakeButton(panel, "ButtonXWin", "panel_button_round", kRed, {150, 150}, {390, 530},
                                   [&g] { g.ButtonXWin_Click(); });
    Icon(close, "panel_icon_close", {70, 70}, {0, 4});
    close->SetActive(false);  // shown when the first pop-in ends, and from then on
    g.ButtonXWin = close;
    panel->SetActive(false);
    g.WINNER = panel;
    return total;
}

Text* BuildEndGame(GameObject* screen, GAMEPLAY& g) {
    GameObject* panel = Panel(screen, "ENDGAME", 0.8f);

    // The stored balance, at the top corner as the menu shows it.
    GameObject* badge = Node(panel, "Balance", {1, 1}, {330, 110}, {-200, -100});
    Picture(badge, "rounded", Color{0.06f, 0.08f, 0.22f, 0.9f});
    Picture(Node(badge, "Diamond", {80, 70}, {-110, 0}), "panel_diamond");
    Text* total = Label(badge, "txtDiamondEnd", "0", 64, {220, 90}, {40, 0});

    GameObject* body = Node(panel, "Body", {940, 1400}, {0, -40});
    Picture(body, "panel_card");
    g.txtNameSongEG = Label(body, "txtNameSongEG", "", 76, {860, 120}, {0, 590});

    // Empty slots show the stars a run can still earn; the earned ones pop in over them.
    const Vector2 slots[3] = {{-270, 370}, {0, 410}, {270, 370}};
    const float sides[3] = {200, 250, 200};
    for (int k = 0; k < 3; ++k)
        Picture(Node(body, "Slot_" + std::to_string(k + 1), {sides[k], sides[k]}, slots[k]),
                "result_star_empty");
    ObjectRef<Image>* stars[3] = {&g.Star_1, &g.Star_2, &g.Star_3};
    for (int k = 0; k < 3; ++k) {
        *stars[k] = Picture(Node(body, "Star_" + std::to_string(k + 1), {sides[k], sides[k]}, slots[k]),
                            "result_star");
        (*stars[k])->color.a = 0;
    }

    Label(body, "ScoreCaption", "SCORE", 56, {600, 80}, {0, 190}, Color::RGB(kPale));
    g.txtScoreEG = Label(body, "txtScoreEG", "0", 180, {860, 220}, {0, 60});
    g.txtDiamondPlusEG = DiamondFigure(body, "txtDiamondPlusEG", -140, Color::RGB(kCyan));

    g.ButtonX2Diamond = PillButton(panel, "Buttonx2Diamond", kGold, {0, -380}, "x2", true,
                                   [&g] { g.Buttonx2Diamond_Click(); });
    GameObject* restart = MakeButton(panel, "ButtonRestart", "panel_button_round", kBlue, {210, 210},
                                     {-160, -600}, [&g] { g.ButtonRestart(); });
    Icon(restart, "panel_icon_restart", {110, 110}, {0, 6});
    GameObject* home = MakeButton(panel, "ButtonHome", "panel_button_round", kPurple, {210, 210}, {160, -600},
                                  [&g] { g.ButtonHome(); });
    Icon(home, "panel_icon_home", {110, 110}, {0, 6});
    panel->SetActive(false);
    g.ENDGAME = panel;
    return total;
}

}  // namespace

ResultPanelLabels BuildResultPanels(GAMEPLAY& screen) {
    GameObject* root = screen.gameObject();
    BuildContinues(root, screen);
    ResultPanelLabels labels;
    labels.txtDiamondWin = BuildWinner(root, screen);
    labels.txtDiamondEnd = BuildEndGame(root, screen);
    if (DATA::instance) {
        DATA::instance->txtDiamondWin = labels.txtDiamondWin;
        DATA::instance->txtDiamondEnd = labels.txtDiamondEnd;
    }
    return labels;
}

}  // namespace scene
