/*
 * Replays the queued pointer events into the input in the order they were pushed, then empties the
 * queue so none repeats.
 */
#include "scene/PointerQueue.h"

#include "platform/input/Input.h"

namespace scene {

void PointerQueue::Deliver() {
    for (const Pointer& p : pending) {
        if (p.phase == Autoplay::Phase::Down)
            zuv::Input::PointerDown(p.at);
        else if (p.phase == Autoplay::Phase::Move)
            zuv::Input::PointerMove(p.at);
        else
            zuv::Input::PointerUp(p.at);
    }
    pending.clear();
}

}  // namespace scene
