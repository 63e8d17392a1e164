// A sphere drawn in the interface: the same shaded picture, with the same material, as a
// MeshRenderer shows in the world, fitted into its rectangle.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Material.h"

namespace zuv {

class SphereImage : public Component {
public:
    Material material;
};

}  // namespace zuv
