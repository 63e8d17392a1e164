// A user-interface picture or plain rectangle (no sprite), tinted by its colour.
#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Tween.h"

namespace zuv {

class Image : public Component, public AlphaTarget {
public:
    std::string sprite;  // art name; empty draws a filled rectangle
    Color color;
    bool raycastTarget = true;  // blocks presses to what lies below
    // With a width, a ring in `color` is drawn in place of the picture: `ringWidth` canvas units
    // thick inside the rectangle's shorter side, `fillAmount` of a full turn clockwise from the top.
    float ringWidth = 0;
    float fillAmount = 1;

    float GetAlpha() const override { return color.a; }
    void SetAlpha(float alpha) override { color.a = alpha; }
};

}  // namespace zuv
