// The continue offer's ring: its arc drains with the countdown, smoothly between the numbers, from
// full when the offer opens to empty when "0" shows. The offer counts one number a second from the
// moment it opens, so the ring keeps its own clock from its panel's activation.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/Image.h"

namespace scene {

class CountdownRing : public zuv::Component {
public:
    static constexpr float kSeconds = 10;  // from "10" to "0"

    zuv::ObjectRef<zuv::Image> arc;

    void OnEnable() override;
    void Update() override;

private:
    float elapsed = 0;
};

}  // namespace scene
