// Glyphs of the packaged font, rendered once per pixel size and kept in atlas textures, so that a
// label whose text changes every frame (score, countdown, count-ups) costs a few quads and no
// font rendering. The font is DejaVu Sans from content/fonts/, or the system's copy.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/Textures.h"

typedef struct _TTF_Font TTF_Font;

namespace zuv {

struct Glyph {
    TextureId page = 0;  // 0 for glyphs with nothing to draw (space)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int width = 0, height = 0;  // pixels of the glyph's cell (the full line height)
    int offsetX = 0;            // pixels from the pen to the cell's left edge
    int advance = 0;            // pixels to the next pen position
};

class GlyphAtlas {
public:
    explicit GlyphAtlas(Textures& textures);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    bool ready();  // false if no font could be opened (labels then draw nothing)
    const Glyph& Get(int pixelSize, bool bold, uint32_t codepoint);
    int LineHeight(int pixelSize, bool bold);
    int Kerning(int pixelSize, bool bold, uint32_t previous, uint32_t codepoint);
    void Clear();  // e.g. when the window's scale changes and every size is new
    int glyphRenders() const { return renders; }

    int pageSize = 1024;  // pixels; smaller for the software rasteriser (see ArtCache::maxSide)

private:
    TTF_Font* Font(int pixelSize, bool bold);
    bool Place(int width, int height, int& x, int& y);

    Textures& textures;
    std::unordered_map<uint32_t, TTF_Font*> fonts;  // key: size and bold
    std::unordered_map<uint64_t, Glyph> glyphs;     // key: size, bold and codepoint
    std::vector<TextureId> pages;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;  // packing cursor in the last page
    int renders = 0;
    bool fontMissing = false;
};

}  // namespace zuv
