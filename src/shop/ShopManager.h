// The ball-skin shop: its entries, one per skin in the order of the skin table, and the entry
// whose skin is in use.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"
#include "shop/InfoShop.h"

class ShopManager : public zuv::Component {
public:
    static ShopManager* instance;                       // the live shop
    std::vector<zuv::ObjectRef<InfoShop>> lstShopBall;  // entry k shows skin k
    zuv::ObjectRef<InfoShop> BallSelected;              // the entry shown as in use

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SetBallSelected(InfoShop* infoShop);

    // The stored selection when it names an owned skin of this shop, else skin 0: a selection
    // that points nowhere (a doctored or older store) must not leave the shop without a skin in use.
    int SelectedId() const;
};
