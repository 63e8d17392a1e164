// One entry of the ball-skin shop: locked (unlocked by a rewarded advertisement), owned (can be
// selected) or in use (the skin the ball wears from the next level on).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"

class InfoShop : public zuv::Component {
public:
    zuv::ObjectRef<zuv::GameObject> ButtonEquip;   // the in-use mark
    zuv::ObjectRef<zuv::GameObject> ButtonSelect;  // the select button
    zuv::ObjectRef<zuv::GameObject> ButtonAds;     // the watch-advertisement button; destroyed once owned
    int id = 0;                                    // the skin id: the entry's index in the shop's list

    void LoadBall(int id);
    void ButtonSelect_Click();
    void ButtonAds_Click();
    void AdsDone_BallUnlock();
    void SetNotSelected();

    // Skin 0 is the free one and always counts as owned; any other only with the stored value 1.
    bool IsOwned() const;

private:
    void ShowInUse();
    void StoreSelection();
    static void SetShown(const zuv::ObjectRef<zuv::GameObject>& object, bool shown);
};
