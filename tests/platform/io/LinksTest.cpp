/*
 * Runs a table of addresses through Links::Open and checks three results against each other: the
 * returned verdict, the list from Links::Opened, and the refusals written to the log.
 */
#include "platform/io/Links.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

using zuv::Links;

// The row with an embedded NUL passes its length, 25 (23 characters up to the slash, the NUL, then
// x), because a plain literal would end at the slash and become an allowed address.
TEST(Links, OnlyWebPagesAndTheStoreLinkAreOpened) {
    const struct {
        std::string url;
        bool allowed;
    } cases[] = {
        {"market://details?id=com.tarven.zuvstepper", true},
        {"https://tarven.example/privacy.html", true},
        {"https://tarven.example/a?b=c%20d#e", true},
        {"http://tarven.example/privacy.html", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://search?q=x", false},
        {"market://details?id=", false},
        {"market://details?id=com.x&url=file:///etc", false},
        {"https://user:pw@/x", false},
        {"https://user:pw@tarven.example/x", false},
        {"https://tr&vacy", false},
        {"https://[https8/", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"HTTPS://tarven.example/", false},
        {"-https://tarven.example/", false},
        {"--version", false},
        {"", false},
        {" https://tarven.example/", false},
        {"https://tarven.example/a b", false},
        {"https://tarven.example/\n--new-window", false},
        {std::string("https://tarven.example/\0x", 25), false},
        {"https://tarven.example/\x7f", false},
        {"https://tarven.example/\xc2\xa0", false},
    };
    zuv::test::LogCapture log;
    Links::SetHeadless(true);
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(Links::Open(c.url), c.allowed) << c.url;
        if (c.allowed) expected.push_back(c.url);
    }
    // Equality covers order and repeats too, so a refused address that still got recorded fails
    // here even if Open returned false.
    EXPECT_EQ(Links::Opened(), expected);
    EXPECT_TRUE(log.Heard("Links: refused to open file:///etc/passwd"));
    // The newline in the refused address is logged as a question mark, which keeps the message on
    // one line.
    EXPECT_TRUE(log.Heard("Links: refused to open https://tarven.example/?--new-window"));
}

}  // namespace
