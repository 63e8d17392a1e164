#include "platform/core/MainThread.h"

#include <mutex>
#include <vector>

namespace zuv {
namespace {

std::mutex queueMutex;
std::vector<std::function<void()>> queued;
std::vector<std::function<void()>> running;  // kept between frames so its capacity is reused

}  // namespace

void MainThread::Post(std::function<void()> action) {
    std::lock_guard lock(queueMutex);
    queued.push_back(std::move(action));
}

void MainThread::Drain() {
    {
        std::lock_guard lock(queueMutex);
        if (queued.empty()) return;
        running.swap(queued);
    }
    // Actions may post again; those run next frame.
    for (auto& action : running) action();
    running.clear();
}

void MainThread::Clear() {
    std::lock_guard lock(queueMutex);
    queued.clear();
}

}  // namespace zuv
