/*
 * Builds the widgets of the settings tab and stores the ones that change later in the fields of
 * SettingManager and LatencyCalibration. The two popups, credits and calibration, are built
 * inactive and may hang under another parent than the tab. Button handlers keep no pointer to a
 * manager: they look up its instance at the moment of the press and do nothing when there is none.
 */
#include "scene/SettingsPanels.h"

#include "platform/ui/Button.h"
#include "scene/UiParts.h"
#include "shop/GAMEMANAGER.h"
#include "shop/LatencyCalibration.h"
#include "shop/SettingManager.h"

using namespace zuv;

namespace scene {
namespace {

constexpr uint32_t kCard = 0x141B3D;
constexpr uint32_t kButton = 0x2563D9;
constexpr uint32_t kLink = 0x2E3A75;
constexpr uint32_t kCreditTitle = 0x5B2BD9;

// A row with its caption on the left and a switch on the right; the switch's picture is its
// status image.
Image* SwitchRow(GameObject* panel, const char* caption, const char* buttonName, float y,
                 void (SettingManager::*press)()) {
    GameObject* row =
        ui::Picture(panel, std::string(caption) + "Row", {0, y}, {860, 140}, "row", Color::RGB(kCard, 0.92f))
            ->gameObject();
    // The row's picture lets presses through; only the switch on it has a Button.
    row->GetComponent<Image>()->raycastTarget = false;
    // Measured from the row's centre, the caption spans -400 to 120 and the switch 190 to 390,
    // inside the row's half width of 430.
    Text* label = ui::Label(row, "Caption", {-140, 0}, {520, 80}, caption, 50, Color{});
    label->alignment = TextAlign::Left;
    label->bold = true;
    // This sprite is just the starting picture. The caller stores the returned image in the
    // manager, beside the sprite names for on and off.
    Image* status = ui::Picture(row, buttonName, {290, 0}, {200, 100}, "switch_on", Color{});
    // The member pointer is captured by value, so it outlives this call and one row builder serves
    // both switches.
    status->gameObject()->AddComponent<Button>()->onClick = [press] {
        if (SettingManager* s = SettingManager::instance) (s->*press)();
    };
    return status;
}

// `open` names the GAMEMANAGER method to run, so a further link needs only a name, a caption, a
// height and a method.
void Link(GameObject* panel, const char* name, const char* caption, float y, void (GAMEMANAGER::*open)()) {
    ui::TextButton(
        panel, name, {0, y}, {860, 120}, Color::RGB(kLink), caption, 44,
        [open] {
            if (GAMEMANAGER* m = GAMEMANAGER::instance) (m->*open)();
        },
        "row");
}

GameObject* BuildCredit(GameObject* parent, SettingManager& settings) {
    GameObject* panel = GameObject::Create("CREDIT", parent);
    ui::Backdrop(panel, 0.6f);
    // A light card: the credits name the studio and the music in green, which reads on white only.
    Vector2 card{980, 640};
    GameObject* box = ui::Picture(panel, "Box", {0, 0}, card, "popup", Color{})->gameObject();
    ui::Label(box, "Title", {0, 220}, {card.x - 80, 90}, "CREDITS", 60, Color::RGB(kCreditTitle))->bold =
        true;
    // Wide enough for the longer of the credits' two lines at this size.
    settings.ContentCredit =
        ui::Label(box, "ContentCredit", {0, 30}, {card.x - 60, 200}, "", 44, Color::RGB(ui::kInk));
    ui::TextButton(box, "ButtonCreditHide", {0, -215}, {360, 100}, Color::RGB(kButton), "CLOSE", 44, [] {
        if (SettingManager* s = SettingManager::instance) s->ButtonCreditHide();
    });
    // Hidden once its children are in place; ButtonCreadit on the settings tab is the way to it.
    panel->SetActive(false);
    return panel;
}

// The calibration panel: what to do and the result, then KEEP and DISCARD; the backdrop takes the
// taps (presses anywhere count).
void BuildCalibration(GameObject* parent, LatencyCalibration& calibration) {
    GameObject* panel = GameObject::Create("CALIBRATE", parent);
    ui::Backdrop(panel, 0.75f);
    Vector2 card{980, 640};
    GameObject* box = ui::Picture(panel, "Box", {0, 0}, card, "popup", Color::RGB(kCard))->gameObject();
    // Without this the card would catch taps made on it, and they would not reach the backdrop.
    box->GetComponent<Image>()->raycastTarget = false;
    ui::Label(box, "Title", {0, 220}, {card.x - 80, 90}, "LATENCY", 60, Color::RGB(0xFFD166))->bold = true;
    calibration.txtCalibrate = ui::Label(box, "txtCalibrate", {0, 40}, {card.x - 80, 220}, "", 44, Color{});
    // KEEP and DISCARD sit at -210 and 210 and are 360 wide, which leaves a gap of 60 between
    // them. The fields hold the game objects, not the Button components.
    calibration.ButtonKeep =
        ui::TextButton(box, "ButtonKeep", {-210, -215}, {360, 100}, Color::RGB(kButton), "KEEP", 44, [] {
            if (LatencyCalibration* c = LatencyCalibration::instance) c->ButtonKeep_Click();
        })->gameObject();
    calibration.ButtonDiscard =
        ui::TextButton(box, "ButtonDiscard", {210, -215}, {360, 100}, Color::RGB(kLink), "DISCARD", 44, [] {
            if (LatencyCalibration* c = LatencyCalibration::instance) c->ButtonDiscard_Click();
        })->gameObject();
    calibration.CALIBRATE = panel;
    panel->SetActive(false);
}

}  // namespace

SettingManager* BuildSettingsPanel(GameObject* tab, GameObject* popupParent) {
    // The panel takes the tab's own size, and the rows below are placed by their distance from its
    // centre.
    GameObject* panel = ui::Element(tab, "SettingPanel", {0, 0}, ui::SizeOf(tab));
    auto* settings = panel->AddComponent<SettingManager>();
    // The first name has to match the sprite SwitchRow starts with, so that a fresh switch and one
    // set to on look alike.
    settings->Status_On = "switch_on";
    settings->Status_Off = "switch_off";
    settings->StatusMusic = SwitchRow(panel, "Music", "ButtonMusic", 330, &SettingManager::ButtonMusic);
    settings->StatusSFX = SwitchRow(panel, "Sound effects", "ButtonSFX", 160, &SettingManager::ButtonSFX);
    // Rows are 170 apart down to this one and 150 apart after it, because the switch rows are 140
    // tall and the others 120. The gaps so stay at 30 or 40.
    ui::TextButton(
        panel, "ButtonCreadit", {0, -10}, {860, 120}, Color::RGB(kButton), "CREDITS", 44,
        [] {
            if (SettingManager* s = SettingManager::instance) s->ButtonCreadit();
        },
        "row");
    Link(panel, "RateUs", "RATE US", -160, &GAMEMANAGER::RateUs);
    Link(panel, "Policy", "PRIVACY POLICY", -310, &GAMEMANAGER::Policy);
    settings->CREDIT = BuildCredit(popupParent ? popupParent : panel, *settings);
    // The latency calibration: the row shows the offset in use and opens the click track.
    auto* calibration = panel->AddComponent<LatencyCalibration>();
    Button* calibrate = ui::TextButton(
        panel, "ButtonCalibrate", {0, -460}, {860, 120}, Color::RGB(kLink), "CALIBRATE LATENCY", 44,
        [] {
            if (LatencyCalibration* c = LatencyCalibration::instance) c->ButtonCalibrate();
        },
        "row");
    // The button's own caption doubles as the latency read-out, so "CALIBRATE LATENCY" stands only
    // until that text is replaced.
    calibration->txtLatency = calibrate->gameObject()->GetComponentInChildren<Text>(true);
    BuildCalibration(popupParent ? popupParent : panel, *calibration);
    return settings;
}

}  // namespace scene
