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
#include "startup/ASSETBUNDLE.h"

using namespace zuv;

namespace scene {
namespace {

constexpr uint32_t kCard = 0x1B1F3B;
constexpr uint32_t kRetry = 0x2ED573;
constexpr uint32_t kHome = 0x8A5CFF;
constexpr uint32_t kPale = 0xC9D3FF;
constexpr uint32_t kCancel = 0x5A6384;

GameObject* Node(GameObject* parent, std::string name, Vector2 size, Vector2 at) {
    GameObject* o = GameObject::Create(std::move(name), parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchor = {0.5f, 0.5f};
    r->size = size;
    o->transform().SetLocalPosition({at.x, at.y, 0});
    return o;
}

Text* Label(GameObject* parent, std::string name, std::string_view text, int fontSize, Vector2 size,
            Vector2 at, Color color, bool bold) {
    auto* label = Node(parent, std::move(name), size, at)->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->color = color;
    label->bold = bold;
    return label;
}

// The object carries its handler's name, so "ErrorNetwork/RetryButton" names it in scripts.
GameObject* PanelButton(GameObject* panel, const char* name, std::string_view caption, uint32_t tint,
                        Vector2 at, std::function<void()> onClick) {
    GameObject* o = Node(panel, name, {560, 140}, at);
    auto* image = o->AddComponent<Image>();
    image->sprite = "rounded";
    image->color = Color::RGB(tint);
    o->AddComponent<Button>()->onClick = std::move(onClick);
    Label(o, "Caption", caption, 64, {520, 110}, {0, 0}, Color{}, true);
    return o;
}

}  // namespace

GameObject* BuildErrorNetwork(GameObject* screen, ASSETBUNDLE& bundle) {
    // A dim backdrop over the whole screen that also keeps presses from what lies below; the card
    // sits low, so the overlay's status label ("Download Error!") still reads above it.
    GameObject* panel = Node(screen, "ErrorNetwork", {1080, 1920}, {0, 0});
    panel->AddComponent<Image>()->color = Color{0, 0, 0, 0.45f};
    GameObject* card = Node(panel, "Card", {920, 610}, {0, -645});
    auto* cardImage = card->AddComponent<Image>();
    cardImage->sprite = "rounded";
    cardImage->color = Color::RGB(kCard);
    Label(card, "Title", "No connection", 76, {860, 110}, {0, 220}, Color{}, true);
    Label(card, "Message", "The song could not be downloaded.\nCheck your connection and try again.", 40,
          {860, 130}, {0, 105}, Color::RGB(kPale), false);
    ASSETBUNDLE* target = &bundle;
    PanelButton(panel, "RetryButton", "Retry", kRetry, {0, -700}, [target] { target->RetryButton(); });
    PanelButton(panel, "ButtonHome", "Home", kHome, {0, -860}, [target] { target->ButtonHome(); });
    panel->SetActive(false);
    return panel;
}

GameObject* BuildCancelDownload(GameObject* overlay, ASSETBUNDLE& bundle) {
    ASSETBUNDLE* target = &bundle;
    GameObject* button = PanelButton(overlay, "ButtonCancelDownload", "Cancel", kCancel, {0, -560},
                                     [target] { target->ButtonCancelDownload(); });
    button->SetActive(false);
    return button;
}

ASSETBUNDLE* BuildSongDelivery(GameObject* parent, GAMEPLAY& screen, GameObject* menuRoot) {
    GameObject* o = GameObject::Create("ASSETBUNDLE", parent);
    auto* bundle = o->AddComponent<ASSETBUNDLE>();
    bundle->MENUGAMEOBJ = menuRoot;
    bundle->GAMEPLAYOBJ = screen.gameObject();
    bundle->Loading = screen.Loading;
    bundle->Headphone = screen.Headphone;
    bundle->txtUserHP = screen.txtUserHP;
    bundle->txtLoading = screen.txtLoading;
    bundle->Song_1 = LoadSong("songs/song_1.ogg");
    bundle->ErrorNetwork = BuildErrorNetwork(screen.gameObject(), *bundle);
    if (screen.Loading) bundle->CancelDownload = BuildCancelDownload(screen.Loading->gameObject(), *bundle);
    return bundle;
}

}  // namespace scene
