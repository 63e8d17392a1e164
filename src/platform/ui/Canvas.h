// The root of an interface hierarchy on the 1080 x 1920 canvas. Everything under it is drawn over
// the world in hierarchy order; canvases with a higher sortingOrder draw later and take presses
// first. The first enabled canvas runs the interface's pointer handling in its frame tick.
#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace zuv {

class Canvas : public Component {
public:
    int sortingOrder = 0;

    static const std::vector<Canvas*>& all();  // active canvases, in the order they became active

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace zuv
