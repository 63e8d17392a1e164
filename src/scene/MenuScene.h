// A scene of the menu and the gameplay screen with the managers they talk to, started from the
// packaged catalogue the way the game starts: the level list, the preview of the last selected
// level's song, and levels played from the list and back (`zuvstepper --scene Menu`).
#pragma once

namespace scene {

constexpr const char* kMenuSceneName = "Menu";

void RegisterMenuScene();  // with the engine, under kMenuSceneName
void BuildMenuScene();

}  // namespace scene
