// Plays a run the way a player would: presses the pointer to start, then drags it so that the ball
// stands over each next tile when it comes down, aiming at where a moving tile will be by then.
// It only moves the pointer; the ball reads the pointer as it reads a finger.
#pragma once

#include <functional>

#include "platform/core/Math.h"

class PlayerController;

namespace scene {

class Autoplay {
public:
    // Where pointer events go: the headless injector, or the window's input in a windowed run.
    enum class Phase { Down, Move, Up };
    using Send = std::function<void(Phase, zuv::Vector2 screen)>;

    explicit Autoplay(Send send) : send(std::move(send)) {}

    // Call after every frame; queues the pointer for the next one.
    void AfterFrame(const PlayerController& ball, double frameSeconds);

private:
    Send send;
    bool pressed = false;
    zuv::Vector2 last;
};

}  // namespace scene
