/*
 * Builds the ball shop's grid and the three notices out of the ui builders and wires their
 * buttons. BuildShopPanel sizes the grid with LayoutFor, then has BuildEntry make each cell, whose
 * InfoShop goes into the manager's lstShopBall in skin order. The notices share BuildNotice and
 * differ in their texts, the GAMEMANAGER method that closes them and the field that keeps them.
 * Button handlers look their target up at the moment of the press and do nothing when there is
 * none.
 */
#include "scene/ShopPanels.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/io/Json.h"
#include "platform/io/SettingsLayers.h"
#include "platform/ui/SphereImage.h"
#include "scene/BallPatterns.h"
#include "scene/BallSkins.h"
#include "scene/UiParts.h"
#include "shop/GAMEMANAGER.h"
#include "shop/InfoShop.h"
#include "shop/ShopManager.h"

using namespace zuv;

namespace scene {
namespace {

constexpr uint32_t kCard = 0x141B3D;    // entry background
constexpr uint32_t kInUse = 0x39C06B;   // the in-use mark and frame
constexpr uint32_t kSelect = 0x2563D9;  // select button
constexpr uint32_t kAds = 0xFF8C00;     // watch-advertisement button
constexpr const char* kNoVideo = "No video is ready right now.\nCheck your connection and try again.";
constexpr const char* kNoConnection = "No connection";
constexpr const char* kNotSaved =
    "The game goes on, but what you earn now may be\nlost when it closes. Free some space on the device.";

// [SECTION] Shop

struct Grid {
    int columns = 3;
    Vector2 cell;
};

// Three columns, rows as many as the skins need, cells no taller than they look good.
Grid LayoutFor(Vector2 area, size_t skins) {
    Grid grid;
    // Division rounded up: 7 skins in 3 columns give (7 + 2) / 3 = 3 rows, 6 give 2, and no skins
    // give 0.
    int rows = static_cast<int>((skins + grid.columns - 1) / grid.columns);
    // With no skins the row count is 0, so the max keeps the division valid. An area 1500 high
    // with 3 rows would give cells of 500, cut to 420; with 5 rows they are 300 and the whole
    // height is used.
    grid.cell = {area.x / grid.columns, std::min(420.0f, area.y / std::max(rows, 1))};
    return grid;
}

// Positions inside an entry are measured from its centre with y upwards, so the card's lower edge
// is at -card.y / 2. The 24 taken off the cell is the gap between neighbouring cards.
InfoShop* BuildEntry(GameObject* shop, int id, const Material& skin, Vector2 position, Vector2 cell) {
    Vector2 card{cell.x - 24, cell.y - 24};
    Image* back =
        ui::Picture(shop, "Ball_" + std::to_string(id), position, card, "card", Color::RGB(kCard, 0.92f));
    back->raycastTarget = false;  // presses fall through to the buttons only
    GameObject* entry = back->gameObject();
    auto* info = entry->AddComponent<InfoShop>();
    info->id = id;

    // From the bottom up: the button row, the skin's name, and the ball in the space above.
    Vector2 buttonSize{card.x - 50, 68};
    // For a cell 360 x 420 the card is 336 x 396: the buttons' centre is at -198 + 18 + 34 = -146,
    // the name at -82, and the ball's space runs from -56 to 184.
    Vector2 buttonAt{0, -card.y * 0.5f + 18 + buttonSize.y * 0.5f};
    float nameY = buttonAt.y + buttonSize.y * 0.5f + 30;
    float ballBottom = nameY + 26, ballTop = card.y * 0.5f - 14;
    // The ball stays square, so the tighter direction decides: in the same cell 0.62 of the width
    // is about 208 and the free height is 240, giving 208. The free height is the card's height
    // less 156, so a cell must be taller than 180 to leave the ball any room.
    float ballSide = std::min(card.x * 0.62f, ballTop - ballBottom);
    GameObject* preview =
        ui::Element(entry, "Preview", {0, (ballTop + ballBottom) * 0.5f}, {ballSide, ballSide});
    preview->AddComponent<SphereImage>()->material = skin;
    ui::Label(entry, "Name", {0, nameY}, {card.x, 44}, skin.name, 34, Color{1, 1, 1, 0.9f});

    // The in-use mark: a frame round the whole entry and a badge where the buttons are.
    GameObject* equip = ui::Element(entry, "ButtonEquip", {0, 0}, card);
    // The frame is as large as the card, so it must not take presses either, or it could keep them
    // from what lies under it.
    ui::Picture(equip, "Frame", {0, 0}, card, "frame", Color::RGB(kInUse))->raycastTarget = false;
    Image* badge = ui::Picture(equip, "Badge", buttonAt, buttonSize, "button", Color::RGB(kInUse));
    badge->raycastTarget = false;
    ui::Label(badge->gameObject(), "Label", {0, 0}, buttonSize, "IN USE", 34,
              ui::CaptionOn(Color::RGB(kInUse)))
        ->bold = true;
    info->ButtonEquip = equip;

    // The handlers below hold this reference instead of a bare pointer and test it at each press,
    // because a button's handler is stored and runs long after this function has returned.
    ObjectRef<InfoShop> self = info;
    info->ButtonSelect =
        ui::TextButton(entry, "ButtonSelect", buttonAt, buttonSize, Color::RGB(kSelect), "SELECT", 34,
                       [self] {
                           if (InfoShop* e = self.get()) e->ButtonSelect_Click();
                       })
            ->gameObject();
    info->ButtonAds =
        ui::TextButton(entry, "ButtonAds", buttonAt, buttonSize, Color::RGB(kAds), "\xE2\x96\xB6 UNLOCK", 34,
                       [self] {
                           if (InfoShop* e = self.get()) e->ButtonAds_Click();
                       })
            ->gameObject();
    // Until the shop sets the entry up, it shows as locked.
    equip->SetActive(false);
    // Only ButtonAds stays active. The badge and both buttons share buttonAt, so whoever changes
    // an entry's state must leave just one of the three showing.
    info->ButtonSelect->SetActive(false);
    return info;
}

// [SECTION] Notices

GameObject* BuildNotice(GameObject* parent, const char* name, const char* title, const char* message,
                        const char* closeName, void (GAMEMANAGER::*close)()) {
    GameObject* panel = GameObject::Create(name, parent);
    // The backdrop is made before the box so that the box and its button lie over it; the other
    // way round it would take the presses meant for the OK button.
    ui::Backdrop(panel, 0.6f);
    Vector2 card{980, 640};
    GameObject* box = ui::Picture(panel, "Box", {0, 0}, card, "popup", Color::RGB(kCard))->gameObject();
    ui::Label(box, "Title", {0, 220}, {card.x - 80, 90}, title, 60, Color::RGB(0xFFD166))->bold = true;
    ui::Label(box, "Message", {0, 30}, {card.x - 80, 200}, message, 42, Color{1, 1, 1, 0.9f});
    // The close method is called on the manager that is live at the press, which need not be the
    // one the notice was handed to when it was built.
    ui::TextButton(box, closeName, {0, -215}, {360, 100}, Color::RGB(kSelect), "OK", 44, [close] {
        if (GAMEMANAGER* m = GAMEMANAGER::instance) (m->*close)();
    });
    panel->SetActive(false);
    return panel;
}

// The privacy page is a setting; when no settings layer names it, it is empty, and the link
// opener then refuses it with a log line instead of opening anything.
std::string PrivacyUrlSetting() {
    Json settings = SettingsLayers::Load().Merged();
    // A missing key is only logged; the function still goes on to return a string, so callers need
    // no special case.
    if (!settings.Has("privacyUrl")) Log::Line("GAMEMANAGER: no settings file names \"privacyUrl\"");
    return settings.GetString("privacyUrl");
}

}  // namespace

ShopManager* BuildShopPanel(GameObject* tab) {
    UseBallPatterns();
    const std::vector<Material>& skins = BallSkins();
    Vector2 area = ui::SizeOf(tab);
    GameObject* shop = ui::Element(tab, "ShopBall", {0, 0}, area);
    auto* manager = shop->AddComponent<ShopManager>();
    Grid grid = LayoutFor(area, skins.size());
    int rows = static_cast<int>((skins.size() + grid.columns - 1) / grid.columns);
    // The rows are centred on the tab. With 3 rows of 420, top is 630 and the row centres fall at
    // 420, 0 and -420.
    float top = grid.cell.y * rows * 0.5f;
    for (size_t k = 0; k < skins.size(); ++k) {
        int row = static_cast<int>(k) / grid.columns, column = static_cast<int>(k) % grid.columns;
        // The last row is centred when it is not full.
        int inRow = std::min<int>(grid.columns, static_cast<int>(skins.size()) - row * grid.columns);
        // Offsets are counted in cells from the row's middle: three entries stand at -1, 0 and 1,
        // two at -0.5 and 0.5, and a single one at 0.
        float x = (column - (inRow - 1) * 0.5f) * grid.cell.x;
        float y = top - (row + 0.5f) * grid.cell.y;
        // An entry's id is its index in the skin table and also its place in lstShopBall.
        // Reordering the table therefore renumbers the entries.
        manager->lstShopBall.emplace_back(BuildEntry(shop, static_cast<int>(k), skins[k], {x, y}, grid.cell));
    }
    return manager;
}

GAMEMANAGER* BuildGameManager(GameObject* parent) {
    auto* manager = GameObject::Create("GAMEMANAGER", parent)->AddComponent<GAMEMANAGER>();
    manager->urlPrivacy = PrivacyUrlSetting();
    return manager;
}

GameObject* BuildConnectFailMenu(GameObject* parent, GAMEMANAGER* manager) {
    GameObject* notice =
        BuildNotice(parent, "CONNECTFAIL_MENU", kNoConnection, kNoVideo, "Button_ConnectFail_Menu_Hide",
                    &GAMEMANAGER::Button_ConnectFail_Menu_Hide);
    // A given manager wins over the live one. With neither, the notice is still built and returned
    // but no manager knows it, so build the manager first. The two builders below follow the same
    // rule.
    if (GAMEMANAGER* m = manager ? manager : GAMEMANAGER::instance) m->CONNECTFAIL_MENU = notice;
    return notice;
}

GameObject* BuildConnectFailPlay(GameObject* parent, GAMEMANAGER* manager) {
    GameObject* notice =
        BuildNotice(parent, "CONNECTFAIL_PLAY", kNoConnection, kNoVideo, "Button_ConnectFail_Play_Hide",
                    &GAMEMANAGER::Button_ConnectFail_Play_Hide);
    if (GAMEMANAGER* m = manager ? manager : GAMEMANAGER::instance) m->CONNECTFAIL_PLAY = notice;
    return notice;
}

GameObject* BuildNotSaved(GameObject* parent, GAMEMANAGER* manager) {
    GameObject* notice = BuildNotice(parent, "NOTSAVED", "Progress cannot be saved", kNotSaved,
                                     "Button_NotSaved_Hide", &GAMEMANAGER::Button_NotSaved_Hide);
    if (GAMEMANAGER* m = manager ? manager : GAMEMANAGER::instance) m->NOTSAVED = notice;
    return notice;
}

}  // namespace scene
