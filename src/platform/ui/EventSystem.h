// Pointer handling of the interface, once per frame in the frame tick of the first canvas:
//  - a press goes to the topmost element under the pointer that takes presses (an Image with
//    raycastTarget or a Button); its nearest button is armed and its nearest list may be dragged;
//  - a release over the armed button fires its onClick; a release elsewhere fires nothing;
//  - moving the pointer more than kDragThreshold along a list scrolls it and disarms the button;
//  - the wheel scrolls the list under the pointer.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/CanvasTree.h"

namespace zuv {

class EventSystem {
public:
    static constexpr float kDragThreshold = 24;  // canvas units

    static void Process();
    // True while the pointer is over an element that takes presses (as of the last Process).
    static bool IsPointerOverUI();
    // The layout of the last Process, for tests and tools.
    static const std::vector<UiNode>& nodes();
};

}  // namespace zuv
