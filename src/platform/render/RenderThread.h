// The thread that owns the GL context in a window: it replays each frame's draw list, hands it to
// the driver and presents, while the main thread goes on to the next frame. One frame is in
// flight at most: handing over a frame waits (asleep) only while the one before is still being
// drawn. Everything that touches the renderer (textures made, filled and freed, screenshots read
// back) travels in the lists, in order with the frames.
//
// Made on the main thread right after the renderer, before anything is drawn: it lets go of the
// context there, and SDL makes it current on this thread at its first call. At the end the
// textures are freed here and the context let go again, so the renderer can be destroyed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/render/DrawList.h"
#include "platform/render/DrawReplay.h"

struct SDL_Renderer;
struct SDL_Window;

namespace zuv {

class RenderThread {
public:
    using Clock = std::chrono::steady_clock;

    // `window` is null for a renderer with no GL context (SDL's software renderer into memory).
    RenderThread(SDL_Renderer* target, SDL_Window* window);
    ~RenderThread();  // draws what it was given, frees every texture, lets go of the context, joins
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    // Hands `list` over once the frame before is drawn; `list` comes back empty (with an earlier
    // frame's capacity). With `present` the frame is shown after it is drawn.
    void Submit(DrawList& list, bool present);
    // Draws `list` now and reads the output back (ARGB rows `pitch` bytes apart) before anything
    // is presented; waits for it. Empty, or why it failed.
    std::string ReadBack(DrawList& list, void* pixels, int pitch);
    void Wait();  // until everything handed over is drawn

    struct Times {
        long long frame = 0;       // frames presented so far, this one included (0: none yet)
        double drawCpu = 0;        // this thread's CPU seconds: the list replayed and run by the driver
        double presentCpu = 0;     // and the swap
        Clock::time_point handed;  // when the main thread handed it over
        Clock::time_point shown;   // when its present returned
    };
    // The last frame presented, as of the last Submit or Wait.
    const Times& presented() const { return last; }

private:
    void HandOver(std::unique_lock<std::mutex>& lock, DrawList& list, bool show, void* pixels, int pitch);
    void Run();
    void Draw();

    SDL_Renderer* target;
    SDL_Window* window;
    DrawReplay replay;
    DrawList pending;  // the thread's while busy
    std::mutex mutex;
    std::condition_variable wake, idle;
    bool busy = false, present = false, stop = false;
    void* shot = nullptr;  // a read-back asked for: where to
    int shotPitch = 0;
    std::string shotError;
    Clock::time_point handedAt;
    Times done, last;  // done: written by the thread under the lock
    std::thread thread;
};

}  // namespace zuv
