// A shaded, glossy sphere in the world whose material (colours and a pattern) can be swapped by
// assigning a new Material; the renderer notices the change on the next frame.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Material.h"

namespace zuv {

class MeshRenderer : public Component {
public:
    float radius = 50;  // world units before the object's scale
    Material material;
    int sortingOrder = 0;  // as for sprites: higher orders draw over lower ones

    static const std::vector<MeshRenderer*>& all();  // active in the hierarchy
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace zuv
