// A perspective camera looking along its object's forward axis (+z of the object); the object's
// up axis (+y) is up on the screen and its +x is to the right. The screen is Screen::width/height.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace zuv {

class Camera : public Component {
public:
    float fieldOfView = 60;     // vertical, degrees
    float nearClip = 1;
    float farClip = 20000;

    static Camera* main();      // the first active camera

    // Screen pixels (origin bottom left, y up) at `depth` units in front of the camera, to world.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // World to screen pixels; z of the result is the depth in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace zuv
