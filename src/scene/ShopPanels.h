// The shop's part of the scene: the ball-skin shop that fills the menu's shop tab, the links and
// notices manager, the two connection-failure notices and the progress notice.
#pragma once

#include "platform/core/GameObject.h"

class GAMEMANAGER;
class ShopManager;

namespace scene {

// Fills `tab` (the menu's shop tab) with the shop: one entry "Ball_<id>" per skin of the skin
// table, in a grid that fits the tab's rectangle, each with a live preview of its ball and its
// three buttons ("ButtonEquip", "ButtonSelect", "ButtonAds"). The shop sets its entries up from
// the store when the tab is first shown.
ShopManager* BuildShopPanel(zuv::GameObject* tab);

// The links and notices manager on its own object under `parent`; the privacy page comes from the
// settings ("privacyUrl" in settings.json).
GAMEMANAGER* BuildGameManager(zuv::GameObject* parent);

// The menu's and the gameplay screen's connection-failure notices, hidden, over what `parent`
// already holds (build them after the panels they must cover), each closed by its button. They are
// handed to `manager`, or to the live links and notices manager when none is given.
zuv::GameObject* BuildConnectFailMenu(zuv::GameObject* parent, GAMEMANAGER* manager = nullptr);
zuv::GameObject* BuildConnectFailPlay(zuv::GameObject* parent, GAMEMANAGER* manager = nullptr);
// The notice that progress cannot be saved, hidden, over what `parent` holds; the manager shows it
// once a session when the progress store fails, closed by "Button_NotSaved_Hide".
zuv::GameObject* BuildNotSaved(zuv::GameObject* parent, GAMEMANAGER* manager = nullptr);

}  // namespace scene
