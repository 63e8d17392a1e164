// The card of the advertisement on the screen: the studio's promotion art over the whole game, a
// countdown, "Reward earned!" on a rewarded one once it has run, and a close button when it may
// close. It takes every press while it is up. The AdNetwork puts it up and takes it down.
#pragma once

#include "platform/ads/AdTypes.h"
#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"

namespace zuv {

class GameObject;
class Text;

class AdScreen : public Component {
public:
    static constexpr int kSortingOrder = 30000;  // above every canvas of the game
    static constexpr const char* kArt = "ad_promo";

    // A new root object "AdScreen" holding the card, active.
    static GameObject* Open(AdFormat format);

    void Update() override;
    void OnDestroy() override;

private:
    void Refresh();

    bool rewarded = false;
    int shownSeconds = -1;  // the number the countdown shows, to relabel only on change
    ObjectRef<Text> countdown;
    ObjectRef<Text> earned;
    ObjectRef<GameObject> closeButton;
};

}  // namespace zuv
