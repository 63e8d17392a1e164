// A picture in memory drawn by the software rasteriser: headless screenshots and benchmarks
// without a display.
#pragma once

#include <memory>

#include "platform/core/Result.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace zuv {

class Offscreen {
public:
    static Result<std::unique_ptr<Offscreen>> Create(int width, int height);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    SDL_Renderer* renderer() const { return target; }
    void Present();  // runs the queued drawing

private:
    Offscreen() = default;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* target = nullptr;
};

}  // namespace zuv
