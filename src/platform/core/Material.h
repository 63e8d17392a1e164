// How a sphere looks: its colours, a pattern and a highlight. The engine shades the sphere; which
// points of it take the accent colour is the game's to say (SpherePattern), by the pattern number.
#pragma once

#include <string>

#include "platform/core/Color.h"

namespace zuv {

struct Material {
    std::string name;
    Color baseColor;     // main colour of the sphere
    Color accentColor;   // colour of the pattern
    int pattern = 0;     // read by the game's pattern; 0 (and any without a pattern) plain
    float gloss = 0.6f;  // strength of the highlight

    friend bool operator==(const Material&, const Material&) = default;
};

}  // namespace zuv
