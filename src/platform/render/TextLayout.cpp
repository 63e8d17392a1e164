/*
 * Turns a label's text into lines of positioned glyph quads. Update compares the label's inputs
 * with those of the last build and calls Build only when one differs. Build decodes the parsed
 * runs into items, measures them through the glyph atlas, splits them with BreakLines or CutToFit,
 * then places the quads. Atlas figures are in pixels and are converted to the rectangle's units
 * before any width is compared.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/render/GlyphAtlas.h"
#include "platform/ui/Text.h"

namespace zuv {
namespace {

// One code point from UTF-8 at `i`, advancing `i`; broken bytes come out as U+FFFD.
uint32_t NextCodepoint(const std::string& s, size_t end, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    // A stray continuation byte (0x80 to 0xBF) cannot start a character and gives -1.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three extra
    // bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call decodes it as a start of its own.
        if (i >= end || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

bool TextLayout::Update(const Text& label, Rect rect, float pixelsPerUnit, GlyphAtlas& atlas) {
    if (label.revision() == revision && rect == builtRect && pixelsPerUnit == builtScale &&
        label.fontSize == builtSize && static_cast<int>(label.alignment) == builtAlign &&
        label.bold == builtBold && label.richText == builtRich && label.ellipsis == builtEllipsis)
        return false;
    Build(label, rect, pixelsPerUnit, atlas);
    revision = label.revision();
    builtRect = rect;
    builtScale = pixelsPerUnit;
    builtSize = label.fontSize;
    builtAlign = static_cast<int>(label.alignment);
    builtBold = label.bold;
    builtRich = label.richText;
    builtEllipsis = label.ellipsis;
    return true;
}

void TextLayout::Build(const Text& label, Rect rect, float pixelsPerUnit, GlyphAtlas& atlas) {
    glyphQuads.clear();
    items.clear();
    lines.clear();
    // Room for a typical label up front, so that counters growing by a digit do not allocate.
    if (items.capacity() < 64) {
        items.reserve(64);
        glyphQuads.reserve(64);
        lines.reserve(4);
        runs.reserve(8);
    }
    const std::string& text = label.text();
    // Rounded to a whole pixel and kept at 1 or more: size 20 at scale 1.33 asks the atlas for 27.
    int pixelSize = std::max(1, static_cast<int>(std::lround(label.fontSize * pixelsPerUnit)));
    float unitsPerPixel = 1.0f / std::max(pixelsPerUnit, 1e-3f);
    RichText::Parse(text, label.richText, runs);

    // Glyphs with their advances.
    uint32_t previous = 0;
    for (const TextRun& run : runs) {
        for (size_t i = run.begin; i < run.end;) {
            uint32_t cp = NextCodepoint(text, run.end, i);
            if (cp == '\r') continue;
            const Glyph* g = cp == '\n' ? nullptr : &atlas.Get(pixelSize, label.bold, cp);
            float advance = 0;
            if (g)
                advance = (g->advance + atlas.Kerning(pixelSize, label.bold, previous, cp)) * unitsPerPixel;
            // A newline resets the pair, so the first glyph after it is not kerned against the
            // line before.
            previous = cp == '\n' ? 0 : cp;
            items.push_back({cp, g, advance, run.colored, run.color});
        }
    }

    if (label.ellipsis)
        CutToFit(rect.width, pixelSize, label.bold, unitsPerPixel, atlas);
    else
        BreakLines(rect.width);

    // Quads, the block centred vertically in the rectangle.
    float lineHeight = atlas.LineHeight(pixelSize, label.bold) * unitsPerPixel;
    // y grows upwards: in a rectangle from 0 to 100, two lines of 20 start at 50 + 20 = 70 and end
    // at 30.
    float top = rect.y + rect.height * 0.5f + lineHeight * static_cast<float>(lines.size()) * 0.5f;
    for (const Line& line : lines) {
        float x = rect.x;
        if (label.alignment == TextAlign::Center) x = rect.x + (rect.width - line.width) * 0.5f;
        if (label.alignment == TextAlign::Right) x = rect.xMax() - line.width;
        for (size_t i = line.begin; i < line.end; ++i) {
            const Item& item = items[i];
            const Glyph* g = static_cast<const Glyph*>(item.glyph);
            if (g && g->page) {
                float w = g->width * unitsPerPixel, h = g->height * unitsPerPixel;
                glyphQuads.push_back({{x + g->offsetX * unitsPerPixel, top - h, w, h},
                                      g->u0,
                                      g->v0,
                                      g->u1,
                                      g->v1,
                                      g->page,
                                      item.colored,
                                      item.color});
            }
            x += item.advance;
        }
        top -= lineHeight;
    }
}

// Lines: explicit breaks, and word wrap where a line would leave the rectangle.
void TextLayout::BreakLines(float maxWidth) {
    size_t begin = 0, lastSpace = SIZE_MAX;
    float width = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.codepoint == '\n') {
            lines.push_back({begin, i, width});
            begin = i + 1, width = 0, lastSpace = SIZE_MAX;
            continue;
        }
        if (item.codepoint == ' ') lastSpace = i;
        // The break goes to the last space, which then belongs to neither line. With advances of
        // 10 and a width of 35, "ab cd" overflows at c and gives "ab" and "cd", 20 wide each. A
        // word with no space before it on its line runs past the edge unsplit.
        if (width + item.advance > maxWidth && item.codepoint != ' ' && lastSpace != SIZE_MAX &&
            lastSpace > begin) {
            float before = 0;
            for (size_t k = begin; k < lastSpace; ++k) before += items[k].advance;
            lines.push_back({begin, lastSpace, before});
            begin = lastSpace + 1;
            lastSpace = SIZE_MAX;
            width = 0;
            // Letters of the word already passed move to the new line, so their advances are its
            // starting width.
            for (size_t k = begin; k < i; ++k) width += items[k].advance;
        }
        width += item.advance;
    }
    lines.push_back({begin, items.size(), width});
}

// One line up to the first break; what does not fit is replaced by an ellipsis, trailing blanks
// before it dropped.
void TextLayout::CutToFit(float maxWidth, int pixelSize, bool bold, float unitsPerPixel, GlyphAtlas& atlas) {
    size_t end = 0;
    float width = 0;
    while (end < items.size() && items[end].codepoint != '\n') width += items[end++].advance;
    if (width > maxWidth && end > 0) {
        constexpr uint32_t kEllipsis = 0x2026;
        const Glyph* dots = &atlas.Get(pixelSize, bold, kEllipsis);
        float dotsWidth = dots->advance * unitsPerPixel;
        // Items are dropped from the end until the dots fit: five letters of 10 in a width of 35,
        // with dots of 10, shrink to two letters, 30 wide in all.
        while (end > 0 && (width + dotsWidth > maxWidth || items[end - 1].codepoint == ' '))
            width -= items[--end].advance;
        // Copied before the resize drops items; if none is kept, the dots take the first item's
        // colour.
        Item last = items[end > 0 ? end - 1 : 0];
        items.resize(end);
        items.push_back({kEllipsis, dots, dotsWidth, last.colored, last.color});
        end = items.size();
        width += dotsWidth;
    }
    lines.push_back({0, end, width});
}

}  // namespace zuv
