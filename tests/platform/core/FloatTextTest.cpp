/*
 * Holds the two float writers to one contract: both write into a caller's character range and
 * return the end of the text, or null when it does not fit. Write turns either result into a
 * string, so a fixed table and a sweep over the finite floats can compare the writers.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>

#include "platform/core/FloatText.h"

namespace {

using Writer = char* (*)(char*, char*, float);

std::string Write(Writer writer, float number) {
    char text[32];
    char* end = writer(text, text + sizeof text, number);
    return end ? std::string(text, end) : std::string("<none>");
}

TEST(FloatText, ShortestTexts) {
    struct Case {
        float number;
        const char* text;
    };
    // A whole number keeps its exact digits where fixed notation is no longer than scientific.
    const Case cases[] = {{0.1f, "0.1"},
                          {0.3f, "0.3"},
                          {1.0f, "1"},
                          {-2.5f, "-2.5"},
                          {0.0f, "0"},
                          {1234.5f, "1234.5"},
                          {1e-45f, "1e-45"},
                          {1e-5f, "1e-05"},
                          {1e7f, "1e+07"},
                          {1e10f, "1e+10"},
                          {33584488.0f, "33584488"},
                          {3.4028235e38f, "3.4028235e+38"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Write(&zuv::FloatText::Shortest, c.number), c.text);
        EXPECT_EQ(Write(&zuv::FloatText::ShortestByPrintf, c.number), c.text);
    }
}

TEST(FloatText, NoTextWhenItDoesNotFit) {
    char text[4];
    EXPECT_EQ(zuv::FloatText::Shortest(text, text + sizeof text, 0.123f), nullptr);
    EXPECT_EQ(zuv::FloatText::ShortestByPrintf(text, text + sizeof text, 0.123f), nullptr);
    // "0.12" fills all four characters, so an exact fit must succeed without room for a NUL;
    // "0.123" above needs five.
    EXPECT_EQ(zuv::FloatText::ShortestByPrintf(text, text + sizeof text, 0.12f), text + 4);
}

// The printf way, which the browser build takes, writes the standard library's text, over floats
// spread through the whole finite range.
TEST(FloatText, ByPrintfWritesTheStandardText) {
    // 0x7f800000 is the bit pattern of infinity, so the loop stays finite and passes through zero
    // and the subnormals.
    for (uint32_t bits = 0; bits < 0x7f800000u; bits += 4099) {
        for (float number : {std::bit_cast<float>(bits), -std::bit_cast<float>(bits)}) {
            std::string expected = Write(&zuv::FloatText::Shortest, number);
            std::string byPrintf = Write(&zuv::FloatText::ShortestByPrintf, number);
            ASSERT_EQ(byPrintf, expected) << "bits " << bits;
        }
    }
}

}  // namespace
