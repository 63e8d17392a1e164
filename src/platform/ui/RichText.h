// The label mark-up: <color=...>...</color>, nested, with a named colour ("green") or #RRGGBB /
// #RRGGBBAA / #RGB, quoted or not. A tag that is never closed, a closing tag without an opening
// one and any other tag are shown as plain text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"

namespace zuv {

// A piece of visible text: bytes [begin, end) of the source, in one colour.
struct TextRun {
    uint32_t begin = 0;
    uint32_t end = 0;
    bool colored = false;  // false: the label's own colour
    Color color;
};

class RichText {
public:
    // Replaces `runs` with the visible pieces of `text`; without mark-up, one run of the whole.
    // Reuses the vector's storage.
    static void Parse(std::string_view text, bool richText, std::vector<TextRun>& runs);
    // A colour name or hex value as written after "color=" (quotes already removed).
    static bool ParseColor(std::string_view value, Color& out);
};

}  // namespace zuv
