// Runs the engine without a window on a fixed clock, with injected input: the base of the game's
// tests and of the binary's --headless mode.
#pragma once

#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace zuv {

class Headless {
public:
    enum class Phase : uint8_t { Down, Move, Up };

    // Resets the engine, seeds the random numbers and hooks the injected input into the loop.
    static void Install(double frameSeconds = 1.0 / 60.0, uint32_t seed = 1);
    static double frameSeconds();

    static void Frame();
    static void Frames(int count);
    static void RunSeconds(double seconds);  // whole frames until game time has advanced this much

    // Delivered in step 1 of the next frame, in the order given.
    static void Pointer(Phase phase, Vector2 screen);
    static void Tap(Vector2 screen);  // down on the next frame, up on the one after
    static void KeyPress(Key key);

    // Draws the scene as it stands into memory at the canvas size and writes it out as a PNG; false
    // (and the reason logged) when it could not.
    static bool Screenshot(const std::string& path);
};

}  // namespace zuv
