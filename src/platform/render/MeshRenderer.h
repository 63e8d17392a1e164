// The ball: a shaded, glossy sphere whose material (a skin: colours and a pattern) can be swapped
// by assigning a new Material; the renderer notices the change on the next frame.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace zuv {

struct Material {
    std::string name;
    Color baseColor;          // main colour of the sphere
    Color accentColor;        // colour of the pattern
    int pattern = 0;          // 0 plain, 1 stripes, 2 dots, 3 rings, 4 stars, 5 checks, 6 swirl; others plain
    float gloss = 0.6f;       // strength of the highlight

    friend bool operator==(const Material&, const Material&) = default;
};

class MeshRenderer : public Component {
public:
    float radius = 50;        // world units before the object's scale
    Material material;
    int sortingOrder = 0;     // as for sprites: higher orders draw over lower ones

    static const std::vector<MeshRenderer*>& all();  // active in the hierarchy
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace zuv
