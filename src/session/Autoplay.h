// Plays a run the way a player would: presses the pointer to start, then drags it so that the ball
// stands over each next tile when it comes down, aiming at where a moving tile will be by then.
// It only moves the pointer, and only inside the window; the ball reads it as it reads a finger. A
// tile out of a finger's reach is missed.
#pragma once

#include <functional>

#include "platform/app/Headless.h"
#include "platform/core/Math.h"

class PlayerController;

namespace session {

class Autoplay {
public:
    // Where pointer events go: the engine's injected input, or a test's probe around it.
    using Phase = zuv::Headless::Phase;
    using Send = std::function<void(Phase, zuv::Vector2 screen)>;

    explicit Autoplay(Send send) : send(std::move(send)) {}

    // Call after every frame; queues the pointer for the next one.
    void AfterFrame(const PlayerController& ball, double frameSeconds);

private:
    static constexpr float kGripMargin = 0.1f;  // a fresh grip lands this far in from the screen's edge

    Send send;
    bool pressed = false;
    zuv::Vector2 last;
    int regripJump = -1;  // the jump (tile index) on which the finger lifted for a fresh grip
    float regripX = 0;    // where it comes down again
};

}  // namespace session
