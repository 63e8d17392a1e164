// Input of this frame: the primary pointer (mouse or first finger) and keyboard keys.
// Screen positions are in window pixels with the origin at the bottom left, y up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace zuv {

enum class Key : uint8_t {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    F11,
    Count
};

class Input {
public:
    // Game side. The button index is accepted for familiarity; there is one primary pointer.
    static bool GetMouseButtonDown(int button = 0);  // pressed during this frame
    static bool GetMouseButton(int button = 0);      // held
    static bool GetMouseButtonUp(int button = 0);    // released during this frame
    static Vector2 mousePosition();
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static float mouseScrollDelta();  // wheel notches this frame; positive away from the user
    // Text typed (or pasted) during this frame, UTF-8; empty when none was.
    static const std::string& inputString();
    // The oldest file dropped on the window and not yet taken; false when there is none. Drops
    // wait until taken, whatever screen they arrive on.
    static bool TakeDroppedFile(std::string& path);

    // Backend side (the window's event pump or the headless injector), in step 1 of the frame.
    static void BeginFrame();
    static void PointerDown(Vector2 screen);
    static void PointerMove(Vector2 screen);
    static void PointerUp(Vector2 screen);
    static void Scroll(float notches);
    static void KeyDown(Key key);
    static void KeyUp(Key key);
    static void TextTyped(std::string_view text);
    static void FileDropped(std::string path);
    static void Clear();
};

// The size of the screen in pixels (the window's drawable area; the canvas in headless mode).
class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);
};

}  // namespace zuv
