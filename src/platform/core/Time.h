// The engine's clock, read by game code. Game time is the sum of frame deltas.
#pragma once

namespace zuv {

class Time {
public:
    // Game time in seconds; inside a physics tick, the time of that tick.
    static double time();
    // Game time since the active scene was built (its first frame comes a frame later).
    static double timeSinceLevelLoad();
    // The frame's delta; inside a physics tick, the fixed step.
    static float deltaTime();
    static float fixedDeltaTime();
    static long long frameCount();
};

}  // namespace zuv
