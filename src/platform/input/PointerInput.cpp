/*
 * One source at a time owns the pointer: a press claims it only while it is free, and only the
 * owner's release frees it. A second finger, or a click during a touch, is therefore dropped
 * whole, its later moves and release included.
 */
#include "platform/input/PointerInput.h"

#include "platform/input/Input.h"

namespace zuv {

void PointerInput::MouseDown(Vector2 screen, bool fromTouch) {
    if (fromTouch || source != Source::None) return;
    source = Source::Mouse;
    Input::PointerDown(screen);
}

void PointerInput::MouseMove(Vector2 screen, bool fromTouch) {
    // A hovering mouse moves the pointer too, as a desktop player expects.
    if (fromTouch || source == Source::Finger) return;
    Input::PointerMove(screen);
}

void PointerInput::MouseUp(Vector2 screen, bool fromTouch) {
    if (fromTouch || source != Source::Mouse) return;
    source = Source::None;
    Input::PointerUp(screen);
}

void PointerInput::FingerDown(int64_t id, Vector2 screen) {
    if (source != Source::None) return;
    source = Source::Finger;
    finger = id;
    Input::PointerDown(screen);
}

void PointerInput::FingerMove(int64_t id, Vector2 screen) {
    if (source == Source::Finger && id == finger) Input::PointerMove(screen);
}

void PointerInput::FingerUp(int64_t id, Vector2 screen) {
    if (source != Source::Finger || id != finger) return;
    source = Source::None;
    Input::PointerUp(screen);
}

// Sends no PointerUp, and a release that arrives later is ignored. The old finger id may stay,
// since it is compared only while source is Finger.
void PointerInput::Reset() {
    source = Source::None;
}

}  // namespace zuv
