// Runs the engine without a window on a fixed clock, with injected input: the base of the game's
// tests and of the binary's --headless mode. The injected input is also how autoplay moves its
// pointer in a window.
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
    // What was injected for this frame, on top of the platform's own input. Install hooks it into
    // step 1; a window's run calls it after the window's events.
    static void DeliverInjected();

    // Draws the scene as it stands into memory at the canvas size and writes it out as a PNG; false
    // (and the reason logged) when it could not.
    // `labelReport`, when given, also gets the frame's labels and their contrast (LabelContrast).
    static bool Screenshot(const std::string& path, const std::string& labelReport = {});
};

}  // namespace zuv
