// The play world as the "Gameplay" scene holds it: the ball, the camera, the road and background, the
// spawner with its tile templates for the four background sets, and the gameplay screen's HUD.
#pragma once

#include "platform/core/GameObject.h"

class CameraFollow;
class GAMEPLAY;
class PlayerController;
class SpawnNode;

namespace scene {

// The four background sets: 0 night city, 1 sunset, 2 ocean, 3 neon.
constexpr int kBackgroundSets = 4;
// Tile kinds every set has a template for (map "type" 1..kTileTypes).
constexpr int kTileTypes = 8;
// Road segments per group and their length along the lane.
constexpr int kSegments = 6;
constexpr float kSegmentLength = 1000;

// Registers the object templates: "Node_<set>_<type>" tiles, "StarLine", "ParStarLine" and the
// road-segment groups "RaceMap_<set>". Safe to call again.
void RegisterPlayPrefabs();

struct PlayWorld {
    zuv::GameObject* root = nullptr;  // "Gameplay"
    SpawnNode* spawner = nullptr;
    PlayerController* ball = nullptr;
    CameraFollow* camera = nullptr;
    GAMEPLAY* screen = nullptr;
};

// Builds the play world in build mode; the creation steps have run when it returns. The managers
// of other subsystems (progress store, music, sounds) are made by the caller.
PlayWorld BuildPlayWorld();

}  // namespace scene
