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

GameObject* Node(GameObject* parent, std::string name, Vector2 size, Vector2 at) {
    GameObject* o = GameObject::Create(std::move(name), parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchor = {0.5f, 0.5f};
    r->size = size;
    o->transform().SetLocalPosition({at.x, at.y, 0});
    return o;
}

Text* Label(GameObject* parent, std::string name, std::string_view text, int fontSize, Vector2 size, Vector2 at,
            Color color, bool bold) {
    auto* label = Node(parent, std::move(name), size, at)->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->color = color;
    label->bold = bold;
    return label;
}

// The object carries its handler's name, so "ErrorNetwork/RetryButton" names it in scripts.
void PanelButton(GameObject* panel, const char* name, std::string_view caption, uint32_t tint, Vector2 at,
                 std::function<void()> onClick) {
    GameObject* o = Node(panel, name, {560, 160}, at);
    auto* image = o->AddComponent<Image>();
    image->sprite = "rounded";
    image->color = Color::RGB(tint);
    o->AddComponent<Button>()->onClick = std::move(onClick);
    Label(o, "Caption", caption, 68, {520, 120}, {0, 0}, Color{}, true);
}

}  // namespace

GameObject* BuildErrorNetwork(GameObject* screen, ASSETBUNDLE& bundle) {
    // A dim backdrop over the whole screen that also keeps presses from what lies below.
    GameObject* panel = Node(screen, "ErrorNetwork", {1080, 1920}, {0, 0});
    panel->AddComponent<Image>()->color = Color{0, 0, 0, 0.6f};
    GameObject* card = Node(panel, "Card", {880, 760}, {0, 120});
    auto* cardImage = card->AddComponent<Image>();
    cardImage->sprite = "rounded";
    cardImage->color = Color::RGB(kCard);
    Label(card, "Title", "No connection", 84, {820, 120}, {0, 250}, Color{}, true);
    Label(card, "Message", "The song could not be downloaded.\nCheck your connection and try again.", 46,
          {820, 200}, {0, 80}, Color::RGB(kPale), false);
    ASSETBUNDLE* target = &bundle;
    PanelButton(panel, "RetryButton", "Retry", kRetry, {0, -60}, [target] { target->RetryButton(); });
    PanelButton(panel, "ButtonHome", "Home", kHome, {0, -250}, [target] { target->ButtonHome(); });
    panel->SetActive(false);
    return panel;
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
    return bundle;
}

}  // namespace scene
