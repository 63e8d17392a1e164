// How far the ball reaches sideways, and what it has to reach: the drag that carries it, the camera
// that follows it, the landing test and the sway of moving tiles. The ball, the camera, the tiles,
// autoplay and the map check all read these values, so a change here moves the game and what the map
// check accepts together.
#pragma once

#include <cstdint>

struct PlayReach {
    // Ball x per unit of the finger's world x at the drag depth: a drag carries the ball further
    // than the finger, so a thumb can cover the lane.
    static constexpr float kDragGain = 1.35f;
    // How far in front of the camera a finger's screen point is taken as a world point.
    static constexpr float kDragDepth = 1000;
    // The game camera's vertical field of view, degrees; with the drag depth it sets how many
    // world units one screen width of finger travel is.
    static constexpr float kViewDegrees = 60;
    // The camera's sideways goal is the ball's x divided by this: it follows a fifth of each move,
    // which keeps the lane in view and carries the finger's world point along with the ball.
    static constexpr float kCameraDivisor = 5;
    // A landing hits when the ball lies less than this sideways from the tile's centre.
    static constexpr int32_t kHitDistance = 120;
    // A moving tile stands at sin(time x speed / kSwayLength) x kSwayAmplitude, whatever its map x,
    // so every moving tile sways in one phase.
    static constexpr float kSwayAmplitude = 220;
    static constexpr float kSwayLength = 600;  // forward units the ball runs per radian of the sway
};
