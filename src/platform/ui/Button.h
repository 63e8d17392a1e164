// A user-interface button: fires its handler on release over the button when the press began on it.
#pragma once

#include <functional>

#include "platform/core/Component.h"

namespace zuv {

class Button : public Component {
public:
    std::function<void()> onClick;  // bound by the scene to a game handler
    bool interactable = true;

    // Fires the handler as a press and release would (headless input scripts, tests).
    void Click() {
        if (interactable && onClick && isActiveAndEnabled()) onClick();
    }
};

}  // namespace zuv
