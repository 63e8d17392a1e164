/*
 * Creates the song delivery object and the controls that drive it: an error panel with two
 * buttons, and a cancel button on the loading overlay. BuildSongDelivery first fills the new
 * component from the screen's fields, then passes it to both builders, whose buttons call back
 * into it. The panel and the cancel button start hidden, and the component keeps a reference to
 * each.
 */
#include "scene/DownloadPanels.h"

#include <functional>
#include <string>
#include <string_view>

#include "gameplay/GAMEPLAY.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/RunManagers.h"
#include "scene/UiParts.h"
#include "startup/ASSETBUNDLE.h"

using namespace zuv;

namespace scene {
namespace {

constexpr uint32_t kRetry = 0x2ED573;
constexpr uint32_t kHome = 0x6A3FD6;
constexpr uint32_t kPale = 0xC9D3FF;
constexpr uint32_t kCancel = 0x4A5377;

}  // namespace

GameObject* BuildErrorNetwork(GameObject* screen, ASSETBUNDLE& bundle) {
    // A clear backdrop over the whole screen that keeps presses from what lies below: the overlay
    // behind is opaque already, and its status label, "Download Error!", reads under the card at
    // full strength.
    Image* backdrop = ui::Picture(screen, "ErrorNetwork", {0, 0}, {1080, 1920}, "", Color{0, 0, 0, 0});
    GameObject* panel = backdrop->gameObject();
    // The card spans heights -210 to 690 about the panel's centre, so the buttons at 150 and -40
    // lie on it although they are the panel's children.
    GameObject* card = ui::Card(panel, "Card", {0, 240}, {900, 900})->gameObject();
    ui::Label(card, "Title", {0, 320}, {840, 110}, "No connection", 76, Color{})->bold = true;
    ui::Label(card, "Message", {0, 190}, {840, 130},
              "The song could not be downloaded.\nCheck your connection and try again.", 40,
              Color::RGB(kPale));
    // The handlers capture this plain pointer, so the delivery must outlive the buttons.
    ASSETBUNDLE* target = &bundle;
    // Direct children of the panel, so "ErrorNetwork/RetryButton" names them in scripts.
    ui::PillButton(panel, "RetryButton", {0, 150}, Color::RGB(kRetry), "Retry",
                   [target] { target->RetryButton(); });
    ui::PillButton(panel, "ButtonHome", {0, -40}, Color::RGB(kHome), "Home",
                   [target] { target->ButtonHome(); });
    panel->SetActive(false);
    return panel;
}

GameObject* BuildCancelDownload(GameObject* overlay, ASSETBUNDLE& bundle) {
    ASSETBUNDLE* target = &bundle;
    GameObject* button =
        ui::PillButton(overlay, "ButtonCancelDownload", {0, -560}, Color::RGB(kCancel), "Cancel", [target] {
            target->ButtonCancelDownload();
        })->gameObject();
    button->SetActive(false);
    return button;
}

ASSETBUNDLE* BuildSongDelivery(GameObject* parent, GAMEPLAY& screen, GameObject* menuRoot) {
    GameObject* o = GameObject::Create("ASSETBUNDLE", parent);
    auto* bundle = o->AddComponent<ASSETBUNDLE>();
    bundle->MENUGAMEOBJ = menuRoot;
    bundle->GAMEPLAYOBJ = screen.gameObject();
    // Read once, here: the screen's overlay fields must be filled before this builder runs.
    bundle->Loading = screen.Loading;
    bundle->Headphone = screen.Headphone;
    bundle->txtUserHP = screen.txtUserHP;
    bundle->txtLoading = screen.txtLoading;
    bundle->Song_1 = LoadSong("songs/song_1.ogg");
    bundle->ErrorNetwork = BuildErrorNetwork(screen.gameObject(), *bundle);
    // The button is a child of the overlay, so a screen without one gets none.
    if (screen.Loading) bundle->CancelDownload = BuildCancelDownload(screen.Loading->gameObject(), *bundle);
    return bundle;
}

}  // namespace scene
