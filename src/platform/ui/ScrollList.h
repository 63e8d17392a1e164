// A vertical list: lays out its active children top to bottom inside its rectangle (children keep
// their x) and scrolls them by drag and wheel, never past the first or the last child. What lies
// outside the rectangle is clipped and takes no presses.
#pragma once

#include "platform/core/Component.h"

namespace zuv {

class Transform;

class ScrollList : public Component {
public:
    float spacing = 20;  // canvas units between children
    float paddingTop = 0;
    float paddingBottom = 0;
    float wheelStep = 120;  // canvas units per wheel notch

    float scrollPosition() const { return scroll; }  // 0: first child at the top
    float contentHeight() const { return content; }
    float maxScroll() const;
    void SetScroll(float position);  // clamped to 0..maxScroll
    void ScrollBy(float units) { SetScroll(scroll + units); }
    // Scrolls so that this child's top is at the top of the view, or as near as the list goes (the
    // last children stay at its bottom).
    void ShowChild(const Transform& child);

    // Places the children; the interface runs it before each use, so game code need not call it.
    void Layout();

private:
    float scroll = 0;
    float content = 0;
    float viewHeight = 0;
};

}  // namespace zuv
