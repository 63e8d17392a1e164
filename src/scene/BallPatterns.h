// The patterns of the ball skins (Material::pattern): 0 plain, 1 stripes, 2 dots, 3 rings,
// 4 star, 5 checks, 6 swirl; any other number plain. Every scene that shows a ball uses them.
#pragma once

#include "platform/render/SpherePattern.h"

namespace scene {

// Whether the point of the ball's picture takes the skin's accent colour.
bool BallPatternAccent(int pattern, const zuv::SpherePoint& point);
// Makes the renderer paint the balls with these patterns; before the first frame with a ball.
void UseBallPatterns();

}  // namespace scene
