/*
 * Decodes an image file with SDL_image into pixels the caller owns; no SDL surface outlives the
 * call.
 */
#include "platform/render/PixelBuffer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace zuv {

Result<PixelBuffer> PixelBuffer::LoadPng(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return Error{"cannot read picture " + path + ": " + IMG_GetError()};
    // Packed 32-bit pixels keep alpha in the top byte on either endianness, matching the shifts in
    // Red, Green and Blue.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!surface) return Error{"cannot convert picture " + path + ": " + SDL_GetError()};
    PixelBuffer buffer;
    buffer.width = surface->w;
    buffer.height = surface->h;
    buffer.argb.resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
    // Copied row by row because pitch may exceed width * 4 bytes, while At indexes rows with no
    // gaps.
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(&buffer.argb[static_cast<size_t>(y) * static_cast<size_t>(surface->w)],
                    static_cast<const Uint8*>(surface->pixels) + y * surface->pitch,
                    static_cast<size_t>(surface->w) * 4);
    SDL_FreeSurface(surface);
    return buffer;
}

}  // namespace zuv
