// The main scene "Gameplay": every manager of the game, the play world with the gameplay screen,
// the menu screen with the shop, the settings and the notices, and the start-up sequence that
// wakes the managers in stages. The managers' objects start
// inactive, in the order the sequence wakes them; the gameplay screen starts inactive behind the
// menu.
#pragma once

#include "platform/core/GameObject.h"
#include "scene/PlayWorld.h"

class ASSETBUNDLE;
class DATA;
class GAMEMANAGER;
class LoadDataGame;
class MENUGAME;
class MUSIC;
class SFX;

namespace scene {

struct GameScene {
    zuv::GameObject* managers = nullptr;  // "Managers": one child object per manager
    LoadDataGame* startup = nullptr;
    GAMEMANAGER* links = nullptr;
    DATA* store = nullptr;
    SFX* effects = nullptr;
    MUSIC* music = nullptr;
    zuv::GameObject* ads = nullptr;
    PlayWorld world;
    MENUGAME* menu = nullptr;
    ASSETBUNDLE* delivery = nullptr;
};

// Builds the scene (the audio device must be open). The creation steps of the active objects
// have run when it returns; the staged start begins with the first frame.
GameScene BuildGameScene();

}  // namespace scene
