// The laid-out picture of one label: glyph quads in the label's rectangle (canvas units, y up),
// rebuilt only when the text, its size, style, alignment or the rectangle change. Lines break at
// "\n" and, where a line would overflow the rectangle, at the last space; a label with ellipsis
// keeps one line and ends in "…" where the rest would not fit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Rect.h"
#include "platform/render/Textures.h"
#include "platform/ui/RichText.h"

namespace zuv {

class GlyphAtlas;
class Text;

struct GlyphQuad {
    Rect area;  // canvas units in the label's local space
    float u0, v0, u1, v1;
    TextureId page;
    bool colored;  // mark-up colour, else the label's own
    Color color;
};

class TextLayout {
public:
    // Brings the layout up to date; true if it had to be rebuilt.
    bool Update(const Text& label, Rect rect, float pixelsPerUnit, GlyphAtlas& atlas);
    const std::vector<GlyphQuad>& quads() const { return glyphQuads; }
    long long lastUsedFrame = 0;

private:
    struct Item {
        uint32_t codepoint;
        const void* glyph;  // const Glyph*
        float advance;      // canvas units, with kerning
        bool colored;
        Color color;
    };
    struct Line {
        size_t begin, end;
        float width;
    };
    void Build(const Text& label, Rect rect, float pixelsPerUnit, GlyphAtlas& atlas);
    void BreakLines(float width);
    void CutToFit(float width, int pixelSize, bool bold, float unitsPerPixel, GlyphAtlas& atlas);

    uint32_t revision = UINT32_MAX;
    Rect builtRect{};
    float builtScale = 0;
    int builtSize = 0;
    int builtAlign = -1;
    bool builtBold = false, builtRich = false, builtEllipsis = false;
    std::vector<GlyphQuad> glyphQuads;
    std::vector<TextRun> runs;
    std::vector<Item> items;
    std::vector<Line> lines;
};

}  // namespace zuv
