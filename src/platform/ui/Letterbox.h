// Fits the portrait 1080 x 1920 canvas into a screen of any shape: uniform scale, centred, with
// bars on the sides or at the top and bottom. Screen pixels have their origin at the bottom left.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace zuv {

struct Letterbox {
    static constexpr float kCanvasWidth = 1080;
    static constexpr float kCanvasHeight = 1920;

    float scale = 1;    // screen pixels per canvas unit
    float offsetX = 0;  // screen pixel of the canvas's left edge
    float offsetY = 0;  // screen pixel of the canvas's bottom edge

    static Letterbox Fit(int screenWidth, int screenHeight);
    static Letterbox Current();  // for Screen::width() x Screen::height()

    Vector2 ScreenToCanvas(Vector2 screen) const;
    Vector2 CanvasToScreen(Vector2 canvas) const;
    Rect viewport() const;  // the canvas's area on the screen, in pixels
};

}  // namespace zuv
