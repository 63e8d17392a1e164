// A perspective camera looking along its object's forward axis (+z of the object); the object's
// up axis (+y) is up on the screen and its +x is to the right. It draws into the letterboxed
// canvas area of the screen (pixelRect), so the world and the interface share one picture.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace zuv {

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 1;
    float farClip = 20000;
    Color backgroundColor = Color::RGB(0x141826);  // fills the canvas area before the world is drawn

    static Camera* main();  // the first active camera

    // Screen pixels (origin bottom left, y up) at `depth` units in front of the camera, to world.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // World to screen pixels; z of the result is the depth in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The screen area the camera draws into, in pixels (the canvas's letterboxed area).
    Rect pixelRect() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace zuv
