// How the picture tests look at a screenshot: the pixels of a box that pass a colour test, which
// finds a button, a star or a panel without comparing whole images.
#pragma once

#include "platform/render/PixelBuffer.h"

namespace zuv::test {

using PixelTest = bool (*)(int r, int g, int b);

// Pixels passing `test` in a box given in fractions of the picture (x to the right, y down).
inline int CountPixels(const PixelBuffer& shot, float x0, float y0, float x1, float y1, PixelTest test) {
    int n = 0;
    for (int y = static_cast<int>(y0 * shot.height); y < static_cast<int>(y1 * shot.height); ++y)
        for (int x = static_cast<int>(x0 * shot.width); x < static_cast<int>(x1 * shot.width); ++x) {
            uint32_t p = shot.At(x, y);
            n += test(PixelBuffer::Red(p), PixelBuffer::Green(p), PixelBuffer::Blue(p));
        }
    return n;
}

}  // namespace zuv::test
