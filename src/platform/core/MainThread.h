// The main-thread executor: other threads queue actions; the frame loop runs them in order.
#pragma once

#include <functional>

namespace zuv {

class MainThread {
public:
    static void Post(std::function<void()> action);  // any thread
    static void Drain();                             // main thread, once per frame
    static void Clear();                             // drops what is queued (engine reset)
};

}  // namespace zuv
