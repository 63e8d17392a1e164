// Autoplay's pointer between frames: what it decides after one frame reaches the input at the start
// of the next, as a finger's touches would.
#pragma once

#include <vector>

#include "scene/Autoplay.h"

namespace scene {

class PointerQueue {
public:
    void Push(Autoplay::Phase phase, zuv::Vector2 at) { pending.push_back({phase, at}); }
    void Deliver();  // in step 1 of the frame, after the platform's own input

private:
    struct Pointer {
        Autoplay::Phase phase;
        zuv::Vector2 at;
    };
    std::vector<Pointer> pending;  // cleared, not freed: no allocation once a run is going
};

}  // namespace scene
