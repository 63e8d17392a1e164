/*
 * Assembles the menu as one object tree: background, spectrum, header, three tab panels, tab bar,
 * popups and a loading overlay. Small helpers make an element, image, text or button; the section
 * builders combine them and store the results in the controller that drives them. Buttons of the
 * screen look up the live controller when pressed, while those of a level entry call that entry's
 * own component. BuildMenuScreen runs it all as one build, then gives the header's counters to the
 * store and the spectrum bars to the music manager.
 */
#include "scene/MenuScreen.h"

#include <functional>
#include <string>
#include <string_view>

#include "audio/InfoWaveMusic.h"
#include "audio/MUSIC.h"
#include "import/SongImporter.h"
#include "menu/InfoLevel.h"
#include "menu/MENUGAME.h"
#include "menu/MySongsPopup.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefabs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "progress/DATA.h"

using namespace zuv;

namespace scene {
namespace {

// [SECTION] Palette and placement

// The menu shares the night palette of the loading overlay: deep blue with cyan and gold.
constexpr uint32_t kTextBright = 0xF4F7FF;
constexpr uint32_t kTextSoft = 0x9FB4E6;
constexpr uint32_t kCyan = 0x7FD4FF;
constexpr uint32_t kGold = 0xFFD166;
constexpr uint32_t kInk = 0x0B1030;  // captions on the bright green and orange buttons

// Canvas units: the header at the top, the tab bar at the bottom, the tab panels between them.
constexpr float kHeaderHeight = 360;
constexpr float kTabBarHeight = 210;
constexpr float kPanelHeight = 1920 - kHeaderHeight - kTabBarHeight;
// The header is taller than the tab bar, so the panels' centre lies below the canvas centre: (210
// - 360) / 2 = -75. With a height of 1350 a panel spans -750 to 600, exactly from the tab bar's
// top to the header's bottom.
constexpr float kPanelCenterY = (kTabBarHeight - kHeaderHeight) * 0.5f;  // from the canvas centre
constexpr float kSpectrumBottom = 1920 - kHeaderHeight;  // the bars rise from here behind the header

constexpr Vector2 kEntrySize{1000, 230};

// Position is the offset of the element's pivot from the anchor, both given as fractions of a
// size, with y upward. Anchor {0, 1} and position {18, -18} put the centre of an element with the
// default pivot 18 units right of and below its parent's top left corner.
GameObject* Element(std::string name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 position,
                    Vector2 pivot = {0.5f, 0.5f}) {
    GameObject* o = GameObject::Create(std::move(name), parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchor = anchor;
    r->pivot = pivot;
    r->size = size;
    o->transform().SetLocalPosition({position.x, position.y, 0});
    return o;
}

// Images take presses unless told otherwise, so a decoration lying on a button, such as a tab's
// icon, must pass false to leave the press to the button. An empty sprite name serves for plain
// coloured bars and backdrops.
Image* AddImage(GameObject* o, std::string sprite, Color color = Color{}, bool presses = true) {
    auto* image = o->AddComponent<Image>();
    image->sprite = std::move(sprite);
    image->color = color;
    image->raycastTarget = presses;
    return image;
}

Text* AddText(GameObject* o, std::string_view text, int fontSize, uint32_t rgb, bool bold = false,
              TextAlign align = TextAlign::Center) {
    auto* t = o->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = fontSize;
    t->color = Color::RGB(rgb);
    t->bold = bold;
    t->alignment = align;
    return t;
}

// Callers give the object an image that takes presses before they call this.
Button* AddButton(GameObject* o, std::function<void()> handler) {
    auto* b = o->AddComponent<Button>();
    b->onClick = std::move(handler);
    return b;
}

// A button's binding to a handler of the live menu, reached at press time.
std::function<void()> Handler(void (MENUGAME::*method)()) {
    // Captures only the member pointer, no object, so buttons can be built before the menu has set
    // its instance. While the instance is null a press does nothing.
    return [method] {
        if (MENUGAME::instance) (MENUGAME::instance->*method)();
    };
}

// The same for the live add-a-song popup.
std::function<void()> Handler(void (MySongsPopup::*method)()) {
    return [method] {
        if (MySongsPopup::instance) (MySongsPopup::instance->*method)();
    };
}

// [SECTION] Level entry template

GameObject* BuildLevelEntry() {
    // Each run makes its own InfoLevel, and the handlers below capture that pointer, so a press
    // acts on the row it belongs to. The component must therefore live as long as the row's
    // buttons.
    GameObject* root = GameObject::Create("LevelSpawn");
    auto* rect = root->AddComponent<RectTransform>();
    rect->size = kEntrySize;
    AddImage(root, "menu_card");
    auto* info = root->AddComponent<InfoLevel>();

    GameObject* cover = Element("HEADLEVEL", root, {0, 0.5f}, {190, 190}, {120, 0});
    info->HEADLEVEL = AddImage(cover, "", Color{}, false);
    GameObject* badge = Element("Badge", cover, {0, 1}, {70, 70}, {18, -18});
    AddImage(badge, "menu_badge", Color{}, false);
    GameObject* number = Element("ID", badge, {0.5f, 0.5f}, {70, 70}, {0, 2});
    info->ID = AddText(number, "", 34, 0x0B1030, true);

    GameObject* hot = Element("HOT", root, {0, 1}, {96, 44}, {206, -30});
    AddImage(hot, "menu_hot", Color{}, false);
    GameObject* hotLabel = Element("Label", hot, {0.5f, 0.5f}, {96, 44}, {0, 1});
    AddText(hotLabel, "HOT", 30, kInk, true);
    info->HOT = hot;

    // The row is laid out in columns over its 1000 units: the cover ends at 215, the texts run
    // from 256 to 726, and the buttons from 752 to 972. A longer name would run under the buttons,
    // hence the fixed width with an ellipsis.
    GameObject* name = Element("NAMESONG", root, {0, 0.5f}, {470, 64}, {256, 52}, {0, 0.5f});
    info->NAMESONG = AddText(name, "", 46, kTextBright, true, TextAlign::Left);
    info->NAMESONG->ellipsis = true;
    GameObject* singer = Element("SINGER", root, {0, 0.5f}, {470, 50}, {256, -2}, {0, 0.5f});
    info->SINGER = AddText(singer, "", 34, kTextSoft, false, TextAlign::Left);
    info->SINGER->ellipsis = true;
    GameObject* stars = Element("BESTSTAR", root, {0, 0.5f}, {204, 64}, {252, -66}, {0, 0.5f});
    info->BESTSTAR = AddImage(stars, "menu_stars_0", Color{}, false);

    GameObject* play = Element("ButtonPlay", root, {1, 0.5f}, {220, 120}, {-28, 0}, {1, 0.5f});
    AddImage(play, "menu_btn_play");
    AddButton(play, [info] { info->ButtonPlay_Click(); });
    info->BUTTONPLAY = play;

    // The buy and free buttons stack in the play button's column: this one spans -8 to 88 about
    // the row's middle, the other -96 to -24. The play button spans -60 to 60 and overlaps both,
    // so it can't be shown together with them.
    GameObject* buy = Element("ButtonDiamond", root, {1, 0.5f}, {220, 96}, {-28, 40}, {1, 0.5f});
    AddImage(buy, "menu_btn_buy");
    AddButton(buy, [info] { info->ButtonDiamond_Click(); });
    GameObject* price = Element("PRICE", buy, {0, 0.5f}, {140, 80}, {72, 0}, {0, 0.5f});
    info->PRICE = AddText(price, "", 44, kTextBright, true);
    info->BUTTONDIAMOND = buy;

    GameObject* ads = Element("ButtonAds", root, {1, 0.5f}, {220, 72}, {-28, -60}, {1, 0.5f});
    AddImage(ads, "menu_btn_ad");
    AddButton(ads, [info] { info->ButtonAds_Click(); });
    GameObject* free = Element("Label", ads, {0, 0.5f}, {140, 60}, {72, 0}, {0, 0.5f});
    AddText(free, "Free", 34, kInk, true);
    info->BUTTONADS = ads;
    // Only on the player's own songs: the entry shows it when it is filled.
    GameObject* remove = Element("ButtonRemove", root, {1, 1}, {64, 64}, {-8, -8}, {1, 1});
    AddImage(remove, "menu_close");
    AddButton(remove, [info] { info->ButtonRemove_Click(); });
    remove->SetActive(false);
    info->BUTTONREMOVE = remove;
    // Spans 6 to 52 above the row's foot, just clear of the play button, whose lower edge is at
    // 115 - 60 = 55.
    GameObject* ask =
        Element("RemoveAsk", root, {1, 0}, {360, 46}, {-28, 6}, {1, 0});  // under the play button
    AddText(ask, "Tap again to remove", 30, kGold, true, TextAlign::Right);
    ask->SetActive(false);
    info->REMOVEASK = ask;
    // Only on the player's own songs too: lays the song's level again at another difficulty.
    GameObject* again = Element("ButtonDifficulty", root, {0, 0.5f}, {240, 60}, {476, -66}, {0, 0.5f});
    // Fits between the stars, which end at 456, and the play button, which begins at 752: this one
    // runs from 476 to 716.
    AddImage(again, "menu_btn_green");
    AddButton(again, [info] { info->ButtonDifficulty_Click(); });
    GameObject* againLabel = Element("Label", again, {0.5f, 0.5f}, {230, 56}, {0, 0});
    info->txtDifficulty = AddText(againLabel, "", 30, kTextBright, true);
    again->SetActive(false);
    info->BUTTONDIFFICULTY = again;
    return root;
}

// [SECTION] Header and spectrum

void BuildSpectrum(GameObject* root, MenuScreen& s) {
    GameObject* wave = Element("WaveMusic", root, {0.5f, 0}, {1040, 425}, {0, kSpectrumBottom}, {0.5f, 0});
    const float step = 1040.0f / kSpectrumBars;
    for (int k = 0; k < kSpectrumBars; ++k) {
        // Bars rise from their foot; the middle ones in cyan, the outer ones fading to violet.
        float x = step * (static_cast<float>(k) + 0.5f) - 520;
        GameObject* bar =
            Element("Bar" + std::to_string(k), wave, {0.5f, 0}, {step * 0.62f, 15}, {x, 0}, {0.5f, 0});
        // Zero at both ends and rising towards the middle, the same for mirrored bars: with 16
        // bars, bars 3 and 12 both give 3 / 8. The bar count must be at least 2, or the divisor is
        // zero.
        float edge =
            static_cast<float>(k < kSpectrumBars / 2 ? k : kSpectrumBars - 1 - k) / (kSpectrumBars / 2);
        // The hue switches at one half while the opacity rises steadily: 0.375 gives violet at
        // about 0.51, 0.75 gives cyan at 0.625.
        Color c = Color::RGB(edge > 0.5f ? kCyan : 0xB15CFF, 0.4f + 0.3f * edge);
        AddImage(bar, "", c, false);
        s.bars.push_back(bar->AddComponent<InfoWaveMusic>());
    }
}

// A rounded counter with its icon; returns the number label.
Text* BuildCounter(GameObject* header, const char* name, const char* icon, float x) {
    GameObject* pill = Element(name, header, {0.5f, 1}, {260, 96}, {x, -250});
    AddImage(pill, "menu_pill", Color{}, false);
    GameObject* picture = Element("Icon", pill, {0, 0.5f}, {70, 70}, {50, 0});
    AddImage(picture, icon, Color{}, false);
    GameObject* value = Element(std::string("txt") + name, pill, {0, 0.5f}, {160, 80}, {92, 0}, {0, 0.5f});
    return AddText(value, "0", 48, kTextBright, true, TextAlign::Left);
}

void BuildHeader(GameObject* root, MenuScreen& s) {
    GameObject* header = Element("Header", root, {0.5f, 1}, {1080, kHeaderHeight}, {0, 0}, {0.5f, 1});
    GameObject* title = Element("Title", header, {0.5f, 1}, {1000, 130}, {0, -110});
    AddText(title, "ZUV STEPPER", 92, kTextBright, true);

    // The header's row is placed by hand about its centre: the counters cover -490 to -230 and
    // -200 to 60, the free button 85 to 315, the rate button 362 to 458. Widening one means moving
    // its neighbours.
    s.txtStarMenu = BuildCounter(header, "StarMenu", "icon_star", -360);
    s.txtDiamondMenu = BuildCounter(header, "DiamondMenu", "icon_diamond", -70);

    GameObject* free = Element("ButtonAds_DiamondMenu", header, {0.5f, 1}, {230, 96}, {200, -250});
    AddImage(free, "menu_btn_free");
    AddButton(free, Handler(&MENUGAME::ButtonAds_DiamondMenu_Click));
    GameObject* freeLabel = Element("Label", free, {0, 0.5f}, {130, 80}, {88, 0}, {0, 0.5f});
    AddText(freeLabel, "+20", 44, kInk, true);

    GameObject* rate = Element("Button_ShowRate", header, {0.5f, 1}, {96, 96}, {410, -250});
    AddImage(rate, "icon_rate");
    AddButton(rate, Handler(&MENUGAME::Button_ShowRate_Click));
}

// [SECTION] Tabs

GameObject* BuildPanel(GameObject* root, const char* name, const char* title) {
    GameObject* panel = Element(name, root, {0.5f, 0.5f}, {1080, kPanelHeight}, {0, kPanelCenterY});
    // A null title leaves the panel bare, without the "Content" child, so looking that child up
    // works only for panels built with a title.
    if (title) {
        GameObject* heading = Element("Title", panel, {0.5f, 1}, {1000, 110}, {0, -60});
        AddText(heading, title, 64, kGold, true);
        // The tab's own content goes here, under its title.
        Element("Content", panel, {0.5f, 0}, {1080, kPanelHeight - 130}, {0, 0}, {0.5f, 0});
    }
    return panel;
}

// The heading of the player's own songs; the menu moves it into the list after the catalogue.
void BuildMySongsHeader(GameObject* panel, MENUGAME* m) {
    // As wide as a level entry, so that it lines up with the rows. The hint ends at 720, 20 units
    // before the button.
    GameObject* header = Element("MySongs", panel, {0.5f, 0.5f}, {kEntrySize.x, 170}, {0, 0});
    GameObject* title = Element("Title", header, {0, 1}, {560, 80}, {20, -10}, {0, 1});
    AddText(title, "My songs", 56, kGold, true, TextAlign::Left);
    GameObject* hint = Element("Hint", header, {0, 0}, {700, 70}, {20, 12}, {0, 0});
    AddText(hint, "Drop a song file on the window, or add one here.", 32, kTextSoft, false, TextAlign::Left);
    GameObject* add = Element("ButtonMySongs", header, {1, 0.5f}, {240, 110}, {-20, 10}, {1, 0.5f});
    AddImage(add, "menu_btn_green");
    AddButton(add, Handler(&MySongsPopup::ButtonMySongs_Click));
    GameObject* label = Element("Label", add, {0.5f, 0.5f}, {220, 90}, {0, 0});
    AddText(label, "Add song", 40, kInk, true);
    header->SetActive(false);
    m->MySongsHeader = header;
}

void BuildLevelPanel(GameObject* root, MENUGAME* m) {
    GameObject* panel = BuildPanel(root, "LEVEL", nullptr);
    GameObject* content = Element("ContentLevel", panel, {0.5f, 0.5f}, {1080, kPanelHeight}, {0, 0});
    auto* list = content->AddComponent<ScrollList>();
    // Entries are 230 high, so each begins 252 below the one before.
    list->spacing = 22;
    list->paddingTop = 16;
    list->paddingBottom = 24;
    m->ContentLevel = &content->transform();
    GameObject* empty = Element("EmptyList", panel, {0.5f, 0.5f}, {900, 400}, {0, 120});
    AddText(empty,
            "No songs to show.\nThe level list could not be read; reinstalling the game brings it back.", 48,
            kTextSoft);
    empty->SetActive(false);
    m->EmptyList = empty;
    // Must be the first panel in lstMenu: BuildMenuScreen appends the shop and the settings after
    // it, and BuildTabBar adds its buttons in the same order, so one index names a tab in the
    // panel list and in the button lists alike.
    m->lstMenu.emplace_back(panel);
    BuildMySongsHeader(panel, m);
}

void BuildTabButton(GameObject* bar, MENUGAME* m, const char* name, const char* label, const char* icon,
                    float x, void (MENUGAME::*handler)(), bool selected) {
    GameObject* button = Element(name, bar, {0.5f, 0.5f}, {340, 190}, {x, 0});
    // An unselected tab's background is fully transparent but still there to take presses.
    Image* background = AddImage(button, "menu_tab_on", Color{1, 1, 1, selected ? 1.0f : 0.0f});
    AddButton(button, Handler(handler));
    GameObject* picture = Element("Icon", button, {0.5f, 0.5f}, {110, 110}, {0, 22});
    std::string on = std::string("icon_") + icon + "_on", off = std::string("icon_") + icon + "_off";
    Image* iconImage = AddImage(picture, selected ? on : off, Color{}, false);
    GameObject* caption = Element("Label", button, {0.5f, 0.5f}, {320, 50}, {0, -58});
    AddText(caption, label, 36, kTextSoft, true);
    // The four lists grow together, one entry a call, so index k is the same tab in each. Leaving
    // one out would shift the icons of the tabs that follow.
    m->lstImgButtonMenu.emplace_back(background);
    m->lstIconButtonMenu.emplace_back(iconImage);
    m->lstIconEnable.push_back(on);
    m->lstIconDisable.push_back(off);
}

void BuildTabBar(GameObject* root, MENUGAME* m) {
    GameObject* bar = Element("TabBar", root, {0.5f, 0}, {1080, kTabBarHeight}, {0, 0}, {0.5f, 0});
    AddImage(bar, "menu_tabbar");
    // Only this tab is built selected, to match the panels: BuildMenuScreen hides the other two.
    BuildTabButton(bar, m, "ButtonLevel", "Songs", "level", -360, &MENUGAME::ButtonLevel_Click, true);
    BuildTabButton(bar, m, "ButtonShop", "Balls", "shop", 0, &MENUGAME::ButtonShop_Click, false);
    BuildTabButton(bar, m, "ButtonSetting", "Settings", "setting", 360, &MENUGAME::ButtonSetting_Click,
                   false);
}

// [SECTION] Popups

// A popup: a dimmed backdrop over the whole menu (it takes the presses meant for what lies below)
// and its body, which slides in from above its resting place.
GameObject* BuildBackdrop(GameObject* root, const char* name) {
    GameObject* backdrop = Element(name, root, {0.5f, 0.5f}, {1080, 1920}, {0, 0});
    AddImage(backdrop, "", Color{0.01f, 0.02f, 0.08f, 0.72f});
    return backdrop;
}

// restY is the height at which the body is built, from the backdrop's centre. Zero centres the
// card; 1480 with a height of 800 puts its lower edge at 1080, above the canvas top at 960.
GameObject* BuildBody(GameObject* backdrop, const char* name, Vector2 size, float restY) {
    GameObject* body = Element(name, backdrop, {0.5f, 0.5f}, size, {0, restY});
    AddImage(body, "menu_popup");
    return body;
}

// Draws the button but gives it no action; each caller passes the result to AddButton with a
// handler.
GameObject* BuildWideButton(GameObject* body, const char* name, const char* sprite, const char* label,
                            float y) {
    GameObject* button = Element(name, body, {0.5f, 0.5f}, {560, 130}, {0, y});
    AddImage(button, sprite);
    GameObject* caption = Element("Label", button, {0.5f, 0.5f}, {520, 110}, {0, 0});
    // The green art is bright: its caption is dark.
    AddText(caption, label, 50, std::string_view(sprite) == "menu_btn_green" ? kInk : kTextBright, true);
    return button;
}

void BuildRate(GameObject* root, MENUGAME* m) {
    GameObject* rate = BuildBackdrop(root, "RATE");
    GameObject* body = BuildBody(rate, "RateMove", {900, 820}, 900);
    GameObject* title = Element("Title", body, {0.5f, 1}, {820, 110}, {0, -90});
    AddText(title, "Enjoying ZUV Stepper?", 58, kGold, true);
    GameObject* stars = Element("Stars", body, {0.5f, 1}, {520, 110}, {0, -220});
    AddImage(stars, "menu_rate_stars", Color{}, false);
    GameObject* line = Element("Text", body, {0.5f, 1}, {800, 120}, {0, -350});
    AddText(line, "Give us five stars in the store: it keeps new songs coming.", 40, kTextSoft);
    AddButton(BuildWideButton(body, "Button_RateNow", "menu_btn_green", "Rate now", -120),
              Handler(&MENUGAME::Button_RateNow_Click));
    AddButton(BuildWideButton(body, "Button_RateLater", "menu_btn_grey", "Later", -280),
              Handler(&MENUGAME::Button_RateLater_Click));
    rate->SetActive(false);
    m->RATE = rate;
    // The body's transform is handed over apart from the popup, so the card can move while the
    // backdrop stays.
    m->RateMove = &body->transform();
}

void BuildNotDiamond(GameObject* root, MENUGAME* m) {
    GameObject* popup = BuildBackdrop(root, "NotDiamondObj");
    GameObject* body = BuildBody(popup, "NoDiamondMove", {900, 800}, 1480);
    // The title is as wide as the card allows, so it sits under the close button's row, clear of it.
    GameObject* title = Element("Title", body, {0.5f, 1}, {840, 90}, {0, -170});
    AddText(title, "Not enough diamonds", 58, kGold, true);
    GameObject* icon = Element("Icon", body, {0.5f, 1}, {150, 150}, {0, -310});
    AddImage(icon, "icon_diamond", Color{}, false);
    GameObject* line = Element("Text", body, {0.5f, 1}, {780, 110}, {0, -465});
    AddText(line, "Watch a short video and get 20 diamonds.", 42, kTextSoft);
    AddButton(BuildWideButton(body, "ButtonAds_DiamondMenu_Not", "menu_btn_green", "+20 diamonds", -265),
              Handler(&MENUGAME::ButtonAds_DiamondMenu_Not_Click));
    // Spans 24 to 124 below the card's top, and the title begins at 170 - 45 = 125, so neither can
    // grow without touching the other.
    GameObject* close = Element("ButtonXNotDiamond", body, {1, 1}, {100, 100}, {-24, -24}, {1, 1});
    AddImage(close, "menu_close");
    AddButton(close, Handler(&MENUGAME::ButtonXNotDiamond_Click));
    popup->SetActive(false);
    m->NotDiamondObj = popup;
    m->NoDiamondMove = &body->transform();
}

// The add-a-song popup: the path field, three difficulty buttons, add and close, a message line.
// Its controller sits on the menu's root, so that a dropped file is heard with the popup closed.
MySongsPopup* BuildMySongs(GameObject* root) {
    auto* songs = root->AddComponent<MySongsPopup>();
    GameObject* popup = BuildBackdrop(root, "MYSONGS");
    GameObject* body = BuildBody(popup, "MySongsMove", {960, 900}, 0);
    GameObject* title = Element("Title", body, {0.5f, 1}, {820, 110}, {0, -80});
    AddText(title, "Add a song", 58, kGold, true);
    GameObject* line = Element("Text", body, {0.5f, 1}, {860, 100}, {0, -180});
    AddText(line, "Type or paste the path of a song file (MP3, FLAC, WAV, Ogg, Opus).", 34, kTextSoft);
    GameObject* field = Element("SongPath", body, {0.5f, 1}, {860, 100}, {0, -290});
    AddImage(field, "", Color{0.02f, 0.04f, 0.14f, 0.9f}, false);
    GameObject* path = Element("txtSongPath", field, {0.5f, 0.5f}, {820, 90}, {0, 0});
    songs->txtSongPath = AddText(path, "/path/to/song.mp3", 36, kTextBright, false, TextAlign::Left);
    songs->txtSongPath->ellipsis = true;
    struct Choice {
        const char* name;
        const char* label;
        void (MySongsPopup::*handler)();
        float x;
    };
    for (const Choice& c : {Choice{"ButtonEasy", "Easy", &MySongsPopup::ButtonEasy_Click, -290},
                            Choice{"ButtonNormal", "Normal", &MySongsPopup::ButtonNormal_Click, 0},
                            Choice{"ButtonHard", "Hard", &MySongsPopup::ButtonHard_Click, 290}}) {
        GameObject* button = Element(c.name, body, {0.5f, 1}, {260, 110}, {c.x, -430});
        // Normal stands in the middle, so x == 0 also picks the button that starts bright. Moving
        // the buttons changes which one looks chosen.
        Image* background = AddImage(button, "menu_btn_grey", Color{1, 1, 1, c.x == 0 ? 1.0f : 0.35f});
        AddButton(button, Handler(c.handler));
        GameObject* caption = Element("Label", button, {0.5f, 0.5f}, {240, 90}, {0, 0});
        AddText(caption, c.label, 42, kTextBright, true);
        // Filled in the order of the table above: easy, normal, hard.
        songs->lstDifficulty.emplace_back(background);
    }
    AddButton(BuildWideButton(body, "ButtonImport", "menu_btn_green", "Add song", -170),
              Handler(&MySongsPopup::ButtonImport_Click));
    GameObject* status = Element("txtMySongsStatus", body, {0.5f, 0}, {880, 130}, {0, 30}, {0.5f, 0});
    songs->txtMySongsStatus = AddText(status, "", 32, kGold);
    GameObject* close = Element("ButtonXMySongs", body, {1, 1}, {100, 100}, {-20, -20}, {1, 1});
    AddImage(close, "menu_close");
    AddButton(close, Handler(&MySongsPopup::ButtonXMySongs_Click));
    popup->SetActive(false);
    songs->MYSONGS = popup;
    // The import's worker, heard on the menu's frame ticks.
    auto* importer = root->AddComponent<SongImporter>();
    // Both callbacks look the menu up at each call and do nothing without one. ImportDone gets the
    // whole Result, so it hears of failures as well as finished songs.
    importer->onProgress = [](double done) {
        if (MENUGAME::instance) MENUGAME::instance->ImportProgress(done);
    };
    importer->onDone = [](const Result<MySong>& song) {
        if (MENUGAME::instance) MENUGAME::instance->ImportDone(song);
    };
    return songs;
}

// The overlay covers the menu, opaque, until LoadDataLevel fades it out.
void BuildLoading(GameObject* root, MENUGAME* m) {
    GameObject* loading = Element("Loading", root, {0.5f, 0.5f}, {1080, 1920}, {0, 0});
    // Takes presses, as images do by default, so the menu beneath can't be used while it is
    // covered. It is built last to lie over everything else.
    m->Loading = AddImage(loading, "loading_bg");
    GameObject* headphone = Element("Headphone", loading, {0.5f, 0.5f}, {420, 420}, {0, 180});
    m->Headphone = AddImage(headphone, "headphone", Color{}, false);
    GameObject* hint = Element("txtUserHeadphone", loading, {0.5f, 0.5f}, {1000, 120}, {0, -120});
    m->txtUserHeadphone = AddText(hint, "Use headphones for the best experience", 50, kTextBright);
    // AddText takes a colour without opacity, so the alpha is set afterwards.
    m->txtUserHeadphone->color.a = 0.85f;
    GameObject* status = Element("txtLoading", loading, {0.5f, 0.5f}, {1000, 120}, {0, -260});
    m->txtLoading = AddText(status, "Loading", 64, kCyan);
}

}  // namespace

// Ties the name "LevelSpawn" to the entry builder. BuildMenuScreen writes the same string into the
// menu's LevelSpawn field, and the two must stay equal for entries to be found.
void RegisterMenuPrefabs() {
    Prefabs::Register("LevelSpawn", [] { return BuildLevelEntry(); });
}

MenuScreen BuildMenuScreen(GameObject* gameplayScreen, DATA* store, MUSIC* music) {
    RegisterMenuPrefabs();
    // Holds back the components' creation steps until EndBuild, so that they find their fields
    // wired. A field set after EndBuild would come too late for them.
    Engine::Get().BeginBuild();
    MenuScreen s;
    // At the scene root and at the origin: the rate prompt's resting place is a world height.
    s.root = Element("MENUGAME", nullptr, {0.5f, 0.5f}, {1080, 1920}, {0, 0});
    s.root->AddComponent<Canvas>()->sortingOrder = 1;  // over the gameplay screen during a switch
    MENUGAME* m = s.menu = s.root->AddComponent<MENUGAME>();
    m->GAMEPLAYOBJ = gameplayScreen;
    m->LevelSpawn = "LevelSpawn";
    // Covers are numbered from 1 and star pictures from 0: lstAvatar[0] is "menu_cover_1", while
    // lstStar[0] is "menu_stars_0".
    for (int k = 1; k <= kCovers; ++k) m->lstAvatar.push_back("menu_cover_" + std::to_string(k));
    for (int k = 0; k <= 3; ++k) m->lstStar.push_back("menu_stars_" + std::to_string(k));

    GameObject* background = Element("Background", s.root, {0.5f, 0.5f}, {1080, 1920}, {0, 0});
    AddImage(background, "menu_bg", Color{}, false);
    // The order of these calls is the order of the root's children, and later ones lie on top: the
    // spectrum comes before the header so that its bars rise behind it.
    BuildSpectrum(s.root, s);
    BuildHeader(s.root, s);
    BuildLevelPanel(s.root, m);
    GameObject* shop = BuildPanel(s.root, "SHOP", "Ball shop");
    GameObject* setting = BuildPanel(s.root, "SETTING", "Settings");
    shop->SetActive(false);
    setting->SetActive(false);
    m->lstMenu.emplace_back(shop);
    m->lstMenu.emplace_back(setting);
    // Relies on the name BuildPanel gives the child, and on both panels having been built with a
    // title.
    s.shopContent = shop->Find("Content");
    s.settingContent = setting->Find("Content");
    BuildTabBar(s.root, m);
    BuildRate(s.root, m);
    BuildNotDiamond(s.root, m);
    s.mySongs = BuildMySongs(s.root);
    BuildLoading(s.root, m);

    // A store passed in wins over the live instance. BuildGameScene passes none and sets the
    // instance for the time of the build instead. With neither, the counters keep their "0".
    if (!store) store = DATA::instance;
    if (store) {
        store->txtStarMenu = s.txtStarMenu;
        store->txtDiamondMenu = s.txtDiamondMenu;
    }
    if (!music) music = MUSIC::instance;
    // The bars are appended from left to right, so their order in the list is their order on the
    // screen.
    if (music)
        for (InfoWaveMusic* bar : s.bars) music->visualizerObjects.emplace_back(bar);
    Engine::Get().EndBuild(s.root);
    return s;
}

// The songs tab has no content area of its own, so it gives null, as does an unknown number;
// callers must check.
GameObject* TabContent(const MenuScreen& screen, int tab) {
    if (tab == kTabShop) return screen.shopContent;
    if (tab == kTabSetting) return screen.settingContent;
    return nullptr;
}

}  // namespace scene
