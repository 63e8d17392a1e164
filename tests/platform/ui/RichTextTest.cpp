/*
 * Checks the colour mark-up parser by its output runs, which are byte ranges into the source text
 * with an optional colour. A helper folds the runs back into one readable string, so a table can
 * pin both the visible text and the colouring of each case. The other tests read the runs or the
 * parsed colour directly, for mark-up switched off, alpha, and deep or broken nesting.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/RichText.h"

using namespace zuv;

namespace {

// Visible text with each coloured piece written as [rrggbb:text].
std::string Describe(std::string_view text) {
    std::vector<TextRun> runs;
    RichText::Parse(text, true, runs);
    std::string out;
    for (const TextRun& run : runs) {
        std::string piece(text.substr(run.begin, run.end - run.begin));
        // Plain runs are joined without a mark, so a split between two of them goes unseen;
        // coloured runs keep their brackets, so their boundaries are part of the expected string.
        if (!run.colored) {
            out += piece;
            continue;
        }
        char hex[8];
        // Adding 0.5 rounds to the nearest byte: a channel that comes back as 127.9999 still
        // prints as 80, not 7f.
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", static_cast<int>(run.color.r * 255 + 0.5f),
                      static_cast<int>(run.color.g * 255 + 0.5f), static_cast<int>(run.color.b * 255 + 0.5f));
        out += "[" + std::string(hex) + ":" + piece + "]";
    }
    return out;
}

}  // namespace

TEST(RichText, ParsesColourMarkup) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A close pairs with the innermost open tag. In "a, blue b, c" the c is therefore red again,
    // and with one close too few it is the outer tag that shows as text.
    const Case cases[] = {
        {"plain 123", "plain 123"},
        {"", ""},
        {"<color=green>+10</color>", "[008000:+10]"},
        {"Score <color=#FF8000>99</color>!", "Score [ff8000:99]!"},
        {"<color=\"red\">a</color><color='#00ff00'>b</color>", "[ff0000:a][00ff00:b]"},
        {"<COLOR=Yellow>x</Color>", "[ffff00:x]"},
        {"<color=#0F0>short</color>", "[00ff00:short]"},
        {"<color=red>a<color=blue>b</color>c</color>", "[ff0000:a][0000ff:b][ff0000:c]"},
        // Malformed mark-up shows as typed.
        {"<color=red>never closed", "<color=red>never closed"},
        {"stray </color> close", "stray </color> close"},
        {"<color=notacolour>x</color>", "<color=notacolour>x</color>"},
        {"<color=>x</color>", "<color=>x</color>"},
        {"<color=#12345>x</color>", "<color=#12345>x</color>"},
        {"<b>bold</b> <size=40>big</size>", "<b>bold</b> <size=40>big</size>"},
        {"a < b > c", "a < b > c"},
        {"<color=red", "<color=red"},
        {"<", "<"},
        {"<color=red>a<color=blue>b</color>", "<color=red>a[0000ff:b]"},
        {"<color=red>a</color></color>", "[ff0000:a]</color>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(c.text), c.expected) << c.text;
}

TEST(RichText, MarkupOffShowsTagsAsText) {
    std::vector<TextRun> runs;
    std::string text = "<color=red>x</color>";
    RichText::Parse(text, false, runs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].end - runs[0].begin, text.size());
    EXPECT_FALSE(runs[0].colored);
}

TEST(RichText, HexWithAlpha) {
    Color c;
    ASSERT_TRUE(RichText::ParseColor("#FF000080", c));
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
    EXPECT_FALSE(RichText::ParseColor("#GG0000", c));
}

TEST(RichText, DeepAndHostileNestingNeverCrashes) {
    std::string deep;
    for (int i = 0; i < 500; ++i) deep += "<color=red>";
    deep += "x";
    for (int i = 0; i < 499; ++i) deep += "</color>";
    std::vector<TextRun> runs;
    RichText::Parse(deep, true, runs);
    // One opening tag stays unmatched and shows as text; the rest colour the x.
    ASSERT_FALSE(runs.empty());
    // The last run holds the x alone, since the 499 matched closes after it leave no visible text.
    EXPECT_EQ(runs.back().end - runs.back().begin, 1u);
    EXPECT_TRUE(runs.back().colored);
    for (const char* text : {"<<<>>>", "</color><color=red>", "<color=red><color=red>", "<>\xff\xfe<color=#>"}) {
        RichText::Parse(text, true, runs);
        // No tag here has a partner, so every byte must stay visible. The sum also needs Parse to
        // replace the runs of the previous text, as the vector is reused.
        size_t visible = 0;
        for (const TextRun& r : runs) visible += r.end - r.begin;
        EXPECT_EQ(visible, std::string_view(text).size()) << text;
    }
}
