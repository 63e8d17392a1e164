// The splash scene the app starts in: the studio's name and logo on the game's background, and
// OPENGAME, which moves on to the main scene a moment later.
#pragma once

namespace scene {

constexpr const char* kSplashScene = "Splash";

// Registers the splash and the main scene ("Gameplay") with the engine.
void RegisterGameScenes();

void BuildSplashScene();

}  // namespace scene
