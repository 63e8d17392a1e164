// A small scene that shows one of everything the renderer draws: the road and a tile as sprites,
// the ball, a particle effect, labels with mark-up, an image and a button. It is the start scene
// until the game's own scenes exist, and the end-to-end test checks its screenshot.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace zuv {

class RenderCheckScene {
public:
    static constexpr const char* kName = "RenderCheck";

    // Where things stand, for tests that look for them on screen.
    static constexpr Vector3 kCameraPosition{0, -700, -300};
    static constexpr Vector3 kCameraEuler{-71, 0, 0};
    static constexpr Vector3 kTilePosition{120, 500, 0};
    static constexpr Vector2 kTileSize{260, 160};
    static constexpr uint32_t kTileColor = 0xE02828;
    static constexpr Vector3 kBallPosition{-200, 250, -90};
    static constexpr float kBallRadius = 70;
    static constexpr uint32_t kBallColor = 0xFFC800;
    // The title label, on the canvas (units, y up): centre and size of its rectangle.
    static constexpr Vector2 kTitleCenter{540, 1700};
    static constexpr Vector2 kTitleSize{1000, 200};
    static constexpr uint32_t kTitleColor = 0x20E040;

    static void Register();  // with the engine, under kName
    static void Build();
};

}  // namespace zuv
