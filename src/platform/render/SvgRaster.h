// An SVG picture written out as a PNG of a given size, by the rasteriser that draws the game's art:
// the desktop's icons are made from their SVG at build time with it.
#pragma once

#include <string>

#include "platform/core/Result.h"

namespace zuv {

class SvgRaster {
public:
    // The picture scaled to width x height pixels (transparent where it draws nothing).
    static Status WritePng(const std::string& svgFile, int width, int height, const std::string& pngFile);
};

}  // namespace zuv
