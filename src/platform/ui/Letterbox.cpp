/*
 * Converts between screen pixels and canvas units: Fit derives one scale and two offsets, which
 * the conversions and the viewport then apply.
 */
#include "platform/ui/Letterbox.h"

#include "platform/input/Input.h"

namespace zuv {

Letterbox Letterbox::Fit(int screenWidth, int screenHeight) {
    Letterbox box;
    // A screen without area keeps the default scale of 1, so ScreenToCanvas has no zero to divide
    // by.
    if (screenWidth <= 0 || screenHeight <= 0) return box;
    float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    // The smaller ratio keeps the whole canvas visible: 1080 x 2400 gives min(1, 1.25) = 1 and an
    // offsetY of (2400 - 1920) * 0.5 = 240.
    box.scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
    box.offsetX = (w - kCanvasWidth * box.scale) * 0.5f;
    box.offsetY = (h - kCanvasHeight * box.scale) * 0.5f;
    return box;
}

Letterbox Letterbox::Current() {
    return Fit(Screen::width(), Screen::height());
}

Vector2 Letterbox::ScreenToCanvas(Vector2 screen) const {
    return {(screen.x - offsetX) / scale, (screen.y - offsetY) / scale};
}

Vector2 Letterbox::CanvasToScreen(Vector2 canvas) const {
    return {canvas.x * scale + offsetX, canvas.y * scale + offsetY};
}

Rect Letterbox::viewport() const {
    return {offsetX, offsetY, kCanvasWidth * scale, kCanvasHeight * scale};
}

}  // namespace zuv
