// The main scene "Gameplay": every manager of the game, the play world with the gameplay screen,
// and the start-up sequence that wakes the managers in stages. The managers' objects start
// inactive, in the order the sequence wakes them; the gameplay screen starts inactive behind the
// menu.
#pragma once

#include "platform/core/GameObject.h"
#include "scene/PlayWorld.h"

class LoadDataGame;

namespace scene {

struct GameScene {
    zuv::GameObject* managers = nullptr;  // "Managers": one child object per manager
    LoadDataGame* startup = nullptr;
    PlayWorld world;
};

// Builds the scene (the audio device must be open). The creation steps of the active objects
// have run when it returns; the staged start begins with the first frame.
GameScene BuildGameScene();

}  // namespace scene
