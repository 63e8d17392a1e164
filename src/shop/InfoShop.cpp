#include "shop/InfoShop.h"

#include "ads/ADS.h"
#include "audio/SFX.h"
#include "platform/io/Trace.h"
#include "progress/DATA.h"
#include "shop/ShopManager.h"

void InfoShop::LoadBall(int skinId) {
    // The id must be set first: IsOwned and the comparison with the selected id both read it.
    id = skinId;
    if (IsOwned()) {
        bool inUse = ShopManager::instance && ShopManager::instance->SelectedId() == id;
        if (inUse) ShopManager::instance->SetBallSelected(this);
        SetShown(ButtonEquip, inUse);
        SetShown(ButtonSelect, !inUse);
        // An owned skin never needs its advertisement again.
        if (zuv::GameObject* ads = ButtonAds.get()) zuv::GameObject::Destroy(ads);
    } else {
        SetShown(ButtonAds, true);
        SetShown(ButtonEquip, false);
        SetShown(ButtonSelect, false);
    }
}

void InfoShop::ButtonSelect_Click() {
    SFX::instance->Sound_ClickBall();
    ShowInUse();
    StoreSelection();
    ShopManager::instance->SetBallSelected(this);
}

void InfoShop::ButtonAds_Click() {
    SFX::instance->Sound_Click();
    // The ad manager pays reward id 4 back through AdsDone_BallUnlock; without one, nothing is
    // shown and nothing is paid.
    if (ADS::instance) ADS::instance->ShowReward_UnlockBall(this);
}

void InfoShop::AdsDone_BallUnlock() {
    SFX::instance->Sound_UnlockBall();
    ShowInUse();
    if (zuv::GameObject* ads = ButtonAds.get()) zuv::GameObject::Destroy(ads);
    // The unlock and the selection are one change: a kill never leaves one without the other.
    DATA::instance->UnlockItem(id);
    zuv::Trace::Emit("skin", {{"selected", id}});
    ShopManager::instance->SetBallSelected(this);
}

void InfoShop::SetNotSelected() {
    SetShown(ButtonEquip, false);
    SetShown(ButtonSelect, true);
}

bool InfoShop::IsOwned() const {
    // Skin 0 is answered before the store is asked, so it needs no stored value.
    return id == 0 || DATA::instance->Get_Item(id) == 1;
}

void InfoShop::ShowInUse() {
    SetShown(ButtonEquip, true);
    SetShown(ButtonSelect, false);
}

void InfoShop::StoreSelection() {
    DATA::instance->Set_Item_Selected(id);
    zuv::Trace::Emit("skin", {{"selected", id}});
}

void InfoShop::SetShown(const zuv::ObjectRef<zuv::GameObject>& object, bool shown) {
    if (zuv::GameObject* o = object.get()) o->SetActive(shown);
}
