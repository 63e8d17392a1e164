// Layout of a user-interface element on the 1080 x 1920 canvas: the object's local position is
// its position in canvas units relative to the anchor point inside its parent rectangle.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Tween.h"

namespace zuv {

class RectTransform : public Component, public SizeTarget {
public:
    Vector2 anchor{0.5f, 0.5f};  // point of the parent rectangle the position is measured from
    Vector2 pivot{0.5f, 0.5f};   // point of this rectangle that sits at the position
    Vector2 size{100, 100};      // canvas units

    Vector2 GetSize() const override { return size; }
    void SetSize(Vector2 s) override { size = s; }
};

}  // namespace zuv
