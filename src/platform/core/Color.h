// Linear RGBA colour, each channel 0–1.
#pragma once

#include <cstdint>

namespace zuv {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static Color RGB(uint32_t rgb, float alpha = 1.0f) {
        return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
    }
    friend bool operator==(Color, Color) = default;
};

}  // namespace zuv
