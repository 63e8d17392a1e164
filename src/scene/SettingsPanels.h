// The settings tab's content: the music and effects switches, the credits button and panel, and
// the rating and privacy links.
#pragma once

#include "platform/core/GameObject.h"

class SettingManager;

namespace scene {

// Fills `tab` (the menu's settings tab). The credits panel "CREDIT" is built hidden under
// `popupParent` (the menu's canvas, so that it covers the whole screen), or under `tab` when that
// is empty. The links go through GAMEMANAGER::instance when they are pressed.
SettingManager* BuildSettingsPanel(zuv::GameObject* tab, zuv::GameObject* popupParent = nullptr);

}  // namespace scene
