/*
 * Pairs a 32-bit surface with a software renderer that draws into it, and owns both.
 */
#include "platform/render/Offscreen.h"

#include <SDL.h>

#include <string>

namespace zuv {

Result<std::unique_ptr<Offscreen>> Offscreen::Create(int width, int height) {
    // Queue the drawing and run it at Present, as window renderers do.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Owned from the start, so an early return below frees whatever was already made.
    std::unique_ptr<Offscreen> o(new Offscreen());
    o->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!o->surface) return Error{std::string("offscreen picture: ") + SDL_GetError()};
    o->target = SDL_CreateSoftwareRenderer(o->surface);
    if (!o->target) return Error{std::string("offscreen renderer: ") + SDL_GetError()};
    return o;
}

Offscreen::~Offscreen() {
    // The renderer goes first, because it draws into the surface and must not outlive it.
    if (target) SDL_DestroyRenderer(target);
    if (surface) SDL_FreeSurface(surface);
}

void Offscreen::Present() {
    SDL_RenderPresent(target);
}

}  // namespace zuv
