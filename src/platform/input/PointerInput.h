// Turns mouse and touch events into the one primary pointer of Input: the left mouse button or
// the first finger down. Other fingers are ignored until the first one lifts, and mouse events
// the system makes up from touches are dropped so that nothing counts twice. Positions are
// screen pixels, origin bottom left.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace zuv {

class PointerInput {
public:
    void MouseDown(Vector2 screen, bool fromTouch);
    void MouseMove(Vector2 screen, bool fromTouch);
    void MouseUp(Vector2 screen, bool fromTouch);
    void FingerDown(int64_t finger, Vector2 screen);
    void FingerMove(int64_t finger, Vector2 screen);
    void FingerUp(int64_t finger, Vector2 screen);
    void Reset();  // e.g. when the window loses the pointer

private:
    enum class Source : uint8_t { None, Mouse, Finger };
    Source source = Source::None;
    int64_t finger = 0;
};

}  // namespace zuv
