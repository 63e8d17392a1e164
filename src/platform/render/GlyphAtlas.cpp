/*
 * Get serves a glyph from the cache, or on a miss renders it with SDL_ttf, has Place reserve a
 * cell in the newest page and queues the pixels as a texture update. Font opens each size and
 * weight once and serves the metrics methods too; its first failure sets fontMissing, after which
 * no font is returned. Glyph entries point into the pages, so Clear drops both together but leaves
 * the fonts open. The Textures object must outlive the atlas, whose destructor still uses it.
 */
#include "platform/render/GlyphAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/io/Resources.h"

namespace zuv {
namespace {

const Glyph kEmpty{};

// The lowest bit is the weight: size 32 gives 64, bold 65.
uint32_t FontKey(int size, bool bold) {
    return static_cast<uint32_t>(size) * 2u + (bold ? 1u : 0u);
}

std::string FontPath(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::string path = Resources::FindPath(std::string("fonts/") + file);
    return path.empty() ? std::string("/usr/share/fonts/truetype/dejavu/") + file : path;
}

}  // namespace

GlyphAtlas::GlyphAtlas(Textures& t) : textures(t) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Line(std::string("font engine failed: ") + TTF_GetError());
        fontMissing = true;
    }
}

GlyphAtlas::~GlyphAtlas() {
    Clear();
    for (auto& [key, font] : fonts) TTF_CloseFont(font);
}

void GlyphAtlas::Clear() {
    for (TextureId page : pages) textures.Destroy(page);
    pages.clear();
    // References handed out by Get end here; until then they survive further insertions, as an
    // unordered_map does not move its elements.
    glyphs.clear();
    shelfX = shelfY = shelfHeight = 0;
}

bool GlyphAtlas::ready() {
    return !fontMissing && Font(32, false);
}

TTF_Font* GlyphAtlas::Font(int pixelSize, bool bold) {
    if (fontMissing) return nullptr;
    uint32_t key = FontKey(pixelSize, bold);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(FontPath(bold).c_str(), pixelSize);
    // A regular font standing in for bold is kept under the bold key, so the failed open is not
    // repeated.
    if (!font && bold) font = TTF_OpenFont(FontPath(false).c_str(), pixelSize);
    if (!font) {
        Log::Line(std::string("font missing: DejaVu Sans (") + TTF_GetError() +
                  "; the package fonts-dejavu-core has it); labels are not drawn");
        // Set for good: later calls stop at the first check, for sizes already open too, so the
        // disk is not tried and the log not written for each label.
        fontMissing = true;
        return nullptr;
    }
    fonts.emplace(key, font);
    return font;
}

int GlyphAtlas::LineHeight(int pixelSize, bool bold) {
    TTF_Font* font = Font(pixelSize, bold);
    // Without a font the pixel size stands in, so a layout still gets a line height.
    return font ? TTF_FontLineSkip(font) : pixelSize;
}

int GlyphAtlas::Kerning(int pixelSize, bool bold, uint32_t previous, uint32_t codepoint) {
    TTF_Font* font = Font(pixelSize, bold);
    return font && previous ? TTF_GetFontKerningSizeGlyphs32(font, previous, codepoint) : 0;
}

// Fills a page in rows: a 30 by 40 cell at 0, 0 moves the cursor to x 31, and when a row of that
// height is full the next starts at y 41. The spare pixel keeps filtering from picking up a
// neighbour. Pages before the last are not filled further. pageSize must not change while pages
// exist, since the cursor and the texture coordinates depend on it.
bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
    if (width > pageSize || height > pageSize) return false;
    if (pages.empty() || shelfX + width > pageSize) {
        shelfX = 0;
        shelfY += shelfHeight + 1;
        shelfHeight = 0;
    }
    if (pages.empty() || shelfY + height > pageSize) {
        // A fresh page is transparent everywhere, so that filtering at glyph edges picks up nothing.
        const TextureId page = textures.Create(pageSize, pageSize, nullptr);
        if (!page) return false;
        pages.push_back(page);
        shelfX = shelfY = shelfHeight = 0;
    }
    x = shelfX;
    y = shelfY;
    shelfX += width + 1;
    shelfHeight = std::max(shelfHeight, height);
    return true;
}

const Glyph& GlyphAtlas::Get(int pixelSize, bool bold, uint32_t codepoint) {
    uint64_t key = (static_cast<uint64_t>(FontKey(pixelSize, bold)) << 32) | codepoint;
    if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return kEmpty;
    Glyph glyph;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    // The key was made from the codepoint asked for, so the question mark is stored under that one
    // and the next lookup finds it at once.
    if (TTF_GlyphMetrics32(font, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) {
        codepoint = '?';
        TTF_GlyphMetrics32(font, codepoint, &minX, &maxX, &minY, &maxY, &advance);
    }
    glyph.advance = advance;
    glyph.offsetX = std::min(0, minX);
    if (codepoint != ' ' && maxX > minX) {
        // The cache key holds no colour; white pixels leave that to the drawing.
        SDL_Surface* cell = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
        SDL_Surface* argb = cell ? SDL_ConvertSurfaceFormat(cell, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        int x = 0, y = 0;
        // If rendering or placing fails, the glyph is still cached with page 0 and its advance:
        // the text keeps its spacing and the attempt is not repeated.
        if (argb && Place(argb->w, argb->h, x, y)) {
            // The pixels are copied into the request: they travel with the frame that first shows them.
            textures.Update(pages.back(), x, y, argb->w, argb->h, argb->pixels, argb->pitch);
            glyph.page = pages.back();
            glyph.width = argb->w;
            glyph.height = argb->h;
            // With a page of 1024, a cell 30 wide at x 31 runs from u 31/1024 to 61/1024.
            float inv = 1.0f / pageSize;
            glyph.u0 = x * inv, glyph.v0 = y * inv;
            glyph.u1 = (x + argb->w) * inv, glyph.v1 = (y + argb->h) * inv;
            ++renders;
        }
        SDL_FreeSurface(argb);
        SDL_FreeSurface(cell);
    }
    return glyphs.emplace(key, glyph).first->second;
}

}  // namespace zuv
