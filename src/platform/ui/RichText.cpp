/*
 * Splits label mark-up into runs of visible bytes, each in a tag's colour or the label's own.
 * Parse goes over the text twice: the first pass reads tags with ReadTag and pairs them on a
 * stack, the second leaves out the paired tags and passes the text between them to AddRun. Two
 * passes are needed because an opening tag is hidden only if a closing tag turns up further on.
 * The scratch lists are static and shared by all calls, so two calls must not overlap.
 */
#include "platform/ui/RichText.h"

#include <array>

#include "platform/core/Ascii.h"

namespace zuv {
namespace {

struct NamedColor {
    std::string_view name;
    uint32_t rgb;
};

// The names label mark-up usually accepts.
constexpr std::array<NamedColor, 22> kNamedColors{{
    {"aqua", 0x00FFFF},    {"black", 0x000000},    {"blue", 0x0000FF},      {"brown", 0xA52A2A},
    {"cyan", 0x00FFFF},    {"darkblue", 0x0000A0}, {"fuchsia", 0xFF00FF},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
    {"magenta", 0xFF00FF}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xFFA500},  {"purple", 0x800080},   {"red", 0xFF0000},       {"silver", 0xC0C0C0},
    {"white", 0xFFFFFF},   {"yellow", 0xFFFF00},
}};

struct Tag {
    uint32_t begin, end;  // bytes of the whole tag, "<" to ">"
    bool open;
    bool matched;
    Color color;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A tag starting at `at` (which holds '<'); false if it is not one of ours.
bool ReadTag(std::string_view text, size_t at, Tag& tag) {
    size_t close = text.find('>', at);
    if (close == std::string_view::npos) return false;
    std::string_view inside = text.substr(at + 1, close - at - 1);
    tag.begin = static_cast<uint32_t>(at);
    tag.end = static_cast<uint32_t>(close + 1);
    tag.matched = false;
    if (Ascii::EqualsIgnoreCase(inside, "/color")) {
        tag.open = false;
        return true;
    }
    if (!Ascii::StartsWithIgnoreCase(inside, "color=")) return false;
    std::string_view value = inside.substr(6);
    // The size check keeps a single quote character from counting as both the opening and the
    // closing quote.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    tag.open = true;
    // An unknown colour makes the opening tag plain text. Its closing tag then pairs with an
    // enclosing open tag, or stays visible if there is none.
    return RichText::ParseColor(value, tag.color);
}

void AddRun(std::vector<TextRun>& runs, uint32_t begin, uint32_t end, const Tag* colour) {
    // Tags that touch, or a tag at either end of the text, leave an empty piece, which gets no
    // run.
    if (begin >= end) return;
    TextRun run{begin, end, colour != nullptr, colour ? colour->color : Color{}};
    if (!runs.empty()) {
        TextRun& last = runs.back();
        if (last.end == begin && last.colored == run.colored && (!run.colored || last.color == run.color)) {
            last.end = end;
            return;
        }
    }
    runs.push_back(run);
}

}  // namespace

// Writes `out` only on success; a false result leaves the caller's colour as it was.
bool RichText::ParseColor(std::string_view value, Color& out) {
    if (value.empty()) return false;
    if (value.front() == '#') {
        std::string_view hex = value.substr(1);
        if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
        std::array<int, 8> d{};
        for (size_t i = 0; i < hex.size(); ++i)
            if ((d[i] = HexDigit(hex[i])) < 0) return false;
        // Alpha stays 1 unless the value brings a fourth channel, as the 4 and 8 digit forms do.
        std::array<float, 4> c{1, 1, 1, 1};
        bool shortForm = hex.size() <= 4;
        size_t channels = shortForm ? hex.size() : hex.size() / 2;
        // A short digit stands for itself doubled, and 17 is 0x11: in #F80, F gives 15 * 17 = 255
        // and 8 gives 8 * 17 = 136, the same as #FF8800.
        for (size_t i = 0; i < channels; ++i)
            c[i] = shortForm ? (d[i] * 17) / 255.0f : (d[2 * i] * 16 + d[2 * i + 1]) / 255.0f;
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    for (const NamedColor& named : kNamedColors)
        if (Ascii::EqualsIgnoreCase(value, named.name)) {
            out = Color::RGB(named.rgb);
            return true;
        }
    return false;
}

void RichText::Parse(std::string_view text, bool richText, std::vector<TextRun>& runs) {
    runs.clear();
    if (!richText || text.find('<') == std::string_view::npos) {
        AddRun(runs, 0, static_cast<uint32_t>(text.size()), nullptr);
        return;
    }
    // Scratch lists kept between calls so that a label changing every frame does not allocate.
    static std::vector<Tag> tags;
    // Holds indices into `tags` rather than pointers, because `tags` may move its storage as it
    // grows.
    static std::vector<size_t> stack;
    tags.clear();
    stack.clear();
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        Tag tag{};
        // The search resumes one byte further on, so a stray "<" does not swallow a real tag: in
        // "a < <color=red>" the first "<" fails and the second is read.
        if (!ReadTag(text, at, tag)) continue;
        if (tag.open) {
            stack.push_back(tags.size());
        } else if (!stack.empty()) {
            // A closing tag pairs with the innermost open one. Opening tags still on the stack at
            // the end stay unmatched and so remain visible.
            tags[stack.back()].matched = true;
            tag.matched = true;
            stack.pop_back();
        }
        tags.push_back(tag);
        // Moves to the tag's ">", so the search from at + 1 continues right behind the tag.
        at = tag.end - 1;
    }
    // Walk the text: matched tags are hidden and set the colour; everything else is visible.
    stack.clear();
    uint32_t cursor = 0;
    for (size_t i = 0; i < tags.size(); ++i) {
        const Tag& tag = tags[i];
        if (!tag.matched) continue;
        // The text before a tag still has the colour in force until then. "a<color=red>b</color>c"
        // gives [0, 1) plain, [12, 13) red and [21, 22) plain.
        AddRun(runs, cursor, tag.begin, stack.empty() ? nullptr : &tags[stack.back()]);
        if (tag.open) {
            stack.push_back(i);
        } else {
            // The stack cannot be empty here: the first pass matches a closing tag only with an
            // earlier opening tag, and both were marked together.
            stack.pop_back();
        }
        cursor = tag.end;
    }
    AddRun(runs, cursor, static_cast<uint32_t>(text.size()), stack.empty() ? nullptr : &tags[stack.back()]);
}

}  // namespace zuv
