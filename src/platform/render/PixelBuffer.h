// A picture in memory as 32-bit ARGB pixels, rows from the top: screenshots read back by tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace zuv {

struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;

    static Result<PixelBuffer> LoadPng(const std::string& path);
    // The pixel at x, y counted from the top left; 0 outside.
    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    static int Red(uint32_t p) { return (p >> 16) & 0xFF; }
    static int Green(uint32_t p) { return (p >> 8) & 0xFF; }
    static int Blue(uint32_t p) { return p & 0xFF; }
};

}  // namespace zuv
