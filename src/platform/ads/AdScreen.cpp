/*
 * Builds the card of a running advertisement from UI elements and keeps its countdown in step with
 * the ad network's clock. Open makes the whole tree, with the AdScreen component on its root, and
 * calls Refresh once; Update then calls Refresh again. Refresh reads the end time from AdNetwork
 * and keeps no timer of its own. Both the close button and the destruction of the card are
 * reported back to AdNetwork, which owns the state of the show.
 */
#include "platform/ads/AdScreen.h"

#include <cmath>
#include <string>

#include "platform/ads/AdNetwork.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Letterbox.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace zuv {
namespace {

GameObject* Element(const char* name, GameObject* parent, Vector2 anchor, Vector2 position, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rect = go->AddComponent<RectTransform>();
    rect->anchor = anchor;
    rect->size = size;
    go->transform().SetLocalPosition({position.x, position.y, 0});
    return go;
}

Text* Label(const char* name, GameObject* parent, Vector2 anchor, Vector2 position, Vector2 size,
            int fontSize, const char* text) {
    GameObject* go = Element(name, parent, anchor, position, size);
    auto* label = go->AddComponent<Text>();
    label->fontSize = fontSize;
    label->bold = true;
    label->color = Color{1, 1, 1, 1};
    label->SetText(text);
    return label;
}

}  // namespace

GameObject* AdScreen::Open(AdFormat format) {
    GameObject* root = GameObject::Create("AdScreen");
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    GameObject* card =
        Element("Card", root, {0.5f, 0.5f}, {0, 0}, {Letterbox::kCanvasWidth, Letterbox::kCanvasHeight});
    auto* art = card->AddComponent<Image>();
    art->sprite = kArt;
    art->color = Color{1, 1, 1, 1};
    art->raycastTarget = true;  // nothing under the advertisement can be pressed

    auto* screen = root->AddComponent<AdScreen>();
    // Must be set before the Refresh below, which chooses the countdown's wording by it.
    screen->rewarded = format == AdFormat::Rewarded;
    // The promotion's words; the art has none, since SVG text is not drawn.
    Label("Title", card, {0.5f, 1}, {0, -300}, {1000, 140}, 104, "ZUV Stepper");
    Label("Line", card, {0.5f, 1}, {0, -400}, {1000, 70}, 40, "Hop to the beat. New songs every week.");
    Label("Studio", card, {0.5f, 1}, {0, -860}, {1000, 70}, 40, "a TARVEN game");
    Label("Call", card, {0.5f, 0}, {0, 160}, {500, 120}, 56, "<color=#06361a>PLAY FREE</color>");
    Label("Badge", card, {0, 1}, {90, -60}, {140, 70}, 36, "Ad");
    screen->countdown = Label("Countdown", card, {1, 1}, {-250, -60}, {440, 80}, 40, "");
    screen->earned = Label("Earned", card, {0.5f, 0}, {0, 420}, {900, 110}, 64, "Reward earned!");
    // Stays hidden until Refresh reaches zero, and for good on an interstitial.
    screen->earned->gameObject()->SetActive(false);

    GameObject* close = Element("ButtonCloseAd", card, {1, 1}, {-80, -80}, {120, 120});
    auto* disc = close->AddComponent<Image>();
    disc->color = Color{0, 0, 0, 0.6f};
    // The button only tells the network and destroys nothing here, so closing stays with
    // AdNetwork.
    close->AddComponent<Button>()->onClick = [] { AdNetwork::Get().CloseShowing(); };
    Label("Cross", close, {0.5f, 0.5f}, {0, 0}, {120, 120}, 72,
          "\xC3\x97");  // U+00D7, the multiplication sign
    close->SetActive(false);
    screen->closeButton = close;
    // Comes last because Refresh uses the labels and the button stored above. If the network has
    // no showing yet, the countdown stays empty until an Update finds one.
    screen->Refresh();
    return root;
}

void AdScreen::Update() {
    Refresh();
}

void AdScreen::Refresh() {
    const AdNetwork::Showing* showing = AdNetwork::Get().showing();
    if (!showing) return;
    double left = showing->end - AdNetwork::Get().now();
    // Rounded up, so 1.8 seconds left shows as 2 and zero appears only once the running time is
    // really over.
    int seconds = left > 0 ? static_cast<int>(std::ceil(left)) : 0;
    // shownSeconds starts at -1, which no countdown value equals, so the first pass always goes
    // through. After zero this return also keeps the finishing steps below from running again.
    if (seconds == shownSeconds) return;
    shownSeconds = seconds;
    if (seconds > 0) {
        countdown->SetText(rewarded ? "Reward in " + std::to_string(seconds) : std::to_string(seconds));
        return;
    }
    // The end is judged by the clock alone, not by the earned event, so these changes come for
    // every kind of viewer.
    countdown->gameObject()->SetActive(false);
    if (rewarded) earned->gameObject()->SetActive(true);
    closeButton->SetActive(true);
}

void AdScreen::OnDestroy() {
    // The component sits on the root, so the object reported is the same one Open returned.
    AdNetwork::Get().CardDestroyed(gameObject());
}

}  // namespace zuv
