#include "platform/render/RenderThread.h"

#include <SDL.h>

#include "platform/core/ThreadClock.h"

namespace zuv {

RenderThread::RenderThread(SDL_Renderer* r, SDL_Window* w) : target(r), window(w), replay(r) {
    // The context is current on the thread that made the renderer; it may be current on one only.
    if (window) SDL_GL_MakeCurrent(window, nullptr);
    thread = std::thread([this] { Run(); });
}

RenderThread::~RenderThread() {
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return !busy; });
        stop = true;
    }
    wake.notify_one();
    thread.join();
}

// Under the lock: waits for the frame before, then gives the thread `list` to draw.
void RenderThread::HandOver(std::unique_lock<std::mutex>& lock, DrawList& list, bool show, void* pixels,
                            int pitch) {
    idle.wait(lock, [this] { return !busy; });
    last = done;
    pending.Swap(list);
    present = show;
    shot = pixels;
    shotPitch = pitch;
    shotError.clear();
    handedAt = Clock::now();
    busy = true;
    wake.notify_one();
}

void RenderThread::Submit(DrawList& list, bool show) {
    std::unique_lock<std::mutex> lock(mutex);
    HandOver(lock, list, show, nullptr, 0);
}

std::string RenderThread::ReadBack(DrawList& list, void* pixels, int pitch) {
    std::unique_lock<std::mutex> lock(mutex);
    HandOver(lock, list, false, pixels, pitch);
    idle.wait(lock, [this] { return !busy; });
    shot = nullptr;
    return shotError;
}

void RenderThread::Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return !busy; });
    last = done;
}

void RenderThread::Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return busy || stop; });
        if (!busy) break;
        lock.unlock();
        Draw();
        lock.lock();
        busy = false;
        idle.notify_all();
    }
    lock.unlock();
    replay.DestroyAll();
    SDL_RenderFlush(target);
    if (window) SDL_GL_MakeCurrent(window, nullptr);  // the main thread destroys the renderer
}

// One frame handed over: `pending`, `present` and `shot` are this thread's until busy is cleared.
void RenderThread::Draw() {
    const double cpu0 = ThreadClock::CpuSeconds();
    replay.Run(pending);
    SDL_RenderFlush(target);
    if (shot) shotError = replay.ReadPixels(shot, shotPitch);
    const double cpu1 = ThreadClock::CpuSeconds();
    if (!present) return;
    SDL_RenderPresent(target);
    const double cpu2 = ThreadClock::CpuSeconds();
    Times t;
    t.frame = done.frame + 1;
    t.drawCpu = cpu1 - cpu0;
    t.presentCpu = cpu2 - cpu1;
    t.handed = handedAt;
    t.shown = Clock::now();
    std::lock_guard<std::mutex> guard(mutex);
    done = t;
}

}  // namespace zuv
