/*
 * Turns the frame time summed since activation into the arc's fill: 2.5 of 10 seconds leave 0.75.
 */
#include "scene/CountdownRing.h"

#include <algorithm>

#include "platform/core/Time.h"

using namespace zuv;

namespace scene {

void CountdownRing::OnEnable() {
    elapsed = 0;
    if (arc) arc->fillAmount = 1;
}

void CountdownRing::Update() {
    elapsed += Time::deltaTime();
    if (arc) arc->fillAmount = std::clamp(1.0f - elapsed / kSeconds, 0.0f, 1.0f);
}

}  // namespace scene
