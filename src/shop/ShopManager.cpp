#include "shop/ShopManager.h"

#include "progress/DATA.h"

ShopManager* ShopManager::instance = nullptr;

void ShopManager::Awake() {
    if (!instance) instance = this;
}

void ShopManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The entries are set up once, from the store, when the shop is first shown.
void ShopManager::Start() {
    for (size_t k = 0; k < lstShopBall.size(); ++k)
        if (InfoShop* entry = lstShopBall[k].get()) entry->LoadBall(static_cast<int>(k));
}

void ShopManager::SetBallSelected(InfoShop* infoShop) {
    InfoShop* previous = BallSelected.get();
    if (previous == infoShop) return;  // already in use: nothing moves
    if (previous) previous->SetNotSelected();
    BallSelected = infoShop;
}

int ShopManager::SelectedId() const {
    int32_t stored = DATA::instance->Get_Item_Selected();
    bool known = stored > 0 && static_cast<size_t>(stored) < lstShopBall.size();
    return known && DATA::instance->Get_Item(stored) == 1 ? stored : 0;
}
