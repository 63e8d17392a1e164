// What a player can read: every label drawn in a frame, with the contrast of its glyphs against the
// picture behind them (the same frame drawn without labels), as WCAG measures it, and its size on
// screen. The close and press boxes of the buttons come with it, so a check can see what overlaps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace zuv {

struct GlyphBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // output pixels, y down, x1 and y1 past the end
    uint8_t r = 0, g = 0, b = 0, a = 0;  // the colour the glyph is drawn in
};

struct LabelSample {
    const void* label = nullptr;  // the Text the glyphs are of
    int order = 0;                // its place in the drawing
    std::string path;             // the object's names from the root, "/" between them
    std::string text;
    float pixelSize = 0;  // the font's size in output pixels
    std::vector<GlyphBox> glyphs;
};

struct ButtonSample {
    std::string path;
    GlyphBox box;  // colour unused
};

// A picture drawn over the interface, and its place in the drawing: a label drawn before one that
// lies over its middle is under a popup or its backdrop, not meant to be read.
struct PictureSample {
    int order = 0;
    GlyphBox box;
};

class LabelContrast {
public:
    // WCAG's contrast ratio of two sRGB colours, 1 to 21.
    static double Ratio(uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2);
    // The contrast a label's glyphs keep against `behind` (ARGB rows, `width` wide): the ratio that
    // 95 % of the pixels under its glyphs reach, so a stray outline does not decide it. 21 for a
    // label with no pixel on screen.
    static double Measure(const LabelSample& label, const uint32_t* behind, int width, int height);
    // One JSON line a label ({"label", "text", "px", "box", "contrast", "covered"}) and a button
    // ({"button", "box"}).
    struct Frame {
        std::vector<LabelSample> labels;
        std::vector<ButtonSample> buttons;
        std::vector<PictureSample> pictures;
    };
    static Status Write(const std::string& path, const Frame& frame, const uint32_t* behind, int width,
                        int height);
};

}  // namespace zuv
