// A ball drawn in the interface: the same shaded sphere, with the same material, as the ball in
// the world, fitted into its rectangle (the shop's skin previews).
#pragma once

#include "platform/core/Component.h"
#include "platform/render/MeshRenderer.h"

namespace zuv {

class BallImage : public Component {
public:
    Material material;
};

}  // namespace zuv
