/*
 * Opens the SVG, rasterises it at the requested size and saves the surface as a PNG; the first
 * step that fails ends the work with an Error.
 */
#include "platform/render/SvgRaster.h"

#include <SDL.h>
#include <SDL_image.h>

namespace zuv {

Status SvgRaster::WritePng(const std::string& svgFile, int width, int height, const std::string& pngFile) {
    if (width <= 0 || height <= 0) return Error{"picture size must be positive"};
    SDL_RWops* file = SDL_RWFromFile(svgFile.c_str(), "rb");
    if (!file) return Error{"cannot open " + svgFile + ": " + SDL_GetError()};
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(file, width, height);
    SDL_RWclose(file);
    if (!surface) return Error{"cannot read " + svgFile + " as SVG: " + IMG_GetError()};
    // The result is kept so that the surface is freed on success and failure alike.
    int saved = IMG_SavePNG(surface, pngFile.c_str());
    SDL_FreeSurface(surface);
    if (saved != 0) return Error{"cannot write " + pngFile + ": " + IMG_GetError()};
    return Ok{};
}

}  // namespace zuv
