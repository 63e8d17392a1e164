// The ball: a shaded sphere whose material (a skin) can be swapped.
#pragma once

#include <string>

#include "platform/Color.h"
#include "platform/Component.h"

namespace zuv {

struct Material {
    std::string name;
    Color baseColor;          // main colour of the sphere
    Color accentColor;        // colour of the pattern
    int pattern = 0;          // 0 plain, 1 stripes, 2 dots, 3 rings, 4 stars, ...
    float gloss = 0.6f;       // strength of the highlight
};

class MeshRenderer : public Component {
public:
    float radius = 50;        // world units before the object's scale
    Material material;
};

}  // namespace zuv
