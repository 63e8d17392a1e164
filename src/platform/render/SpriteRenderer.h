// A picture drawn in the world as a textured, tinted quad in its object's pose (the x-y plane of
// the object, centred on it, size times the object's scale), e.g. tiles, the road and the
// background. Higher sorting orders draw over lower ones; within one order, back to front.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Tween.h"

namespace zuv {

class SpriteRenderer : public Component, public AlphaTarget {
public:
    std::string sprite;      // art name: content/art/<sprite>.svg
    Color color;             // tint; alpha fades the whole sprite
    Vector2 size{100, 100};  // world units before the object's scale
    int sortingOrder = 0;    // higher orders draw over lower ones

    float GetAlpha() const override { return color.a; }
    void SetAlpha(float alpha) override { color.a = alpha; }

    SpriteRenderer();
    ~SpriteRenderer() override;
    static const std::vector<SpriteRenderer*>& all();  // active in the hierarchy
    // Every one that exists, active or not (the renderer prepares their pictures ahead).
    static const std::vector<SpriteRenderer*>& every();
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace zuv
