// An axis-aligned box in world space: a trigger volume, or a body that enters triggers.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace zuv {

class BoxCollider : public Component {
public:
    BoxCollider();
    ~BoxCollider() override;

    Vector3 center;          // in the object's local space
    Vector3 size{1, 1, 1};   // scaled by the object's world scale
    bool isTrigger = false;  // triggers report bodies that start to overlap them

    // After each physics tick: OnTriggerEnter on both sides for every new body/trigger overlap.
    static void DetectTriggers();

private:
    void WorldBounds(Vector3& min, Vector3& max) const;
};

}  // namespace zuv
