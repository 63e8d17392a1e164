// The ball skins, by skin id: the one table the shop's entries and the gameplay screen's skin list
// are both made from, so entry k of the shop always shows the skin the ball wears for id k.
#pragma once

#include <vector>

#include "platform/render/MeshRenderer.h"

namespace scene {

// Skin 0 is the free one; the shop unlocks the rest by rewarded advertisement.
const std::vector<zuv::Material>& BallSkins();

}  // namespace scene
