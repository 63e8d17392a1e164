// Which content server addresses the game takes, and what it says about the others.
#include "startup/ContentSettings.h"

#include <gtest/gtest.h>

#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "support/TestSupport.h"

namespace {

// The tests call ContentSettings::Resolve in its three forms, with nothing, with an address, and
// with an address and a CA file, and look at either the settings or the error it returns. Without
// arguments the values come from the content folders, so that test sets the roots first.
TEST(ContentSettings, TheSettingsFileGivesAnHttpsDefault) {
    zuv::Resources::SetContentRoots({std::string(ZUV_BINARY_DIR) + "/content", std::string(ZUV_SOURCE_DIR) + "/content"});
    auto settings = ContentSettings::Resolve();
    ASSERT_TRUE(settings.ok()) << settings.error().message;
    EXPECT_EQ(settings->contentUrl.rfind("https://", 0), 0u);
    EXPECT_TRUE(settings->contentUrl.ends_with("/song_"));
    EXPECT_TRUE(settings->contentCa.empty());
}

TEST(ContentSettings, OnlyHttpsOrLoopbackHttpIsTaken) {
    zuv::test::LogCapture quiet;
    struct Case {
        const char* url;
        bool taken;
    };
    // The pairs show that the host counts as a whole: a name that merely begins like a loopback
    // address is refused, while other addresses of the loopback range pass. The scheme may be in
    // capitals.
    const Case cases[] = {
        {"https://cdn.example.com/zuv/song_", true},
        {"https://[2001:db8::1]:8443/song_", true},
        {"HTTPS://cdn.example.com/song_", true},
        {"https://cdn example.com/song_", false},
        {"http://127.0.0.1:8080/song_", true},
        {"http://127.45.6.7/song_", true},
        {"http://localhost:9000/song_", true},
        {"http://[::1]:9000/song_", true},
        {"http://cdn.example.com/song_", false},
        {"http://10.0.0.2/song_", false},
        {"http://127.0.0.1.evil.example/song_", false},
        {"http://localhost.evil.example/song_", false},
        {"ftp://127.0.0.1/song_", false},
        {"file:///etc/passwd#song_", false},
        {"cdn.example.com/song_", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        auto settings = ContentSettings::Resolve(c.url);
        EXPECT_EQ(settings.ok(), c.taken) << c.url;
        // Both conditions are asked so that a wrong verdict is reported once above and error() is
        // not read from a result that holds settings.
        if (!c.taken && !settings.ok()) {
            EXPECT_FALSE(settings.error().message.empty());
        }
        if (c.taken && settings.ok()) {
            // An accepted address comes back unchanged, capitals included.
            EXPECT_EQ(settings->contentUrl, c.url);
        }
    }
    auto http = ContentSettings::Resolve("http://cdn.example.com/song_");
    ASSERT_FALSE(http.ok());
    // The message must name the scheme that would be accepted, so that the reader can correct the
    // address.
    EXPECT_NE(http.error().message.find("https"), std::string::npos) << http.error().message;
}

TEST(ContentSettings, ACaFileMustExist) {
    zuv::test::TempDir dir;
    auto missing = ContentSettings::Resolve("https://cdn.example.com/song_", dir.File("nope.pem"));
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("nope.pem"), std::string::npos);
    // One header line is no usable certificate, yet it is accepted below: Resolve looks for the
    // file and does not judge its content.
    ASSERT_TRUE(zuv::Files::WriteText(dir.File("ca.pem"), "-----BEGIN CERTIFICATE-----\n"));
    auto given = ContentSettings::Resolve("https://cdn.example.com/song_", dir.File("ca.pem"));
    ASSERT_TRUE(given.ok());
    EXPECT_EQ(given->contentCa, dir.File("ca.pem"));
}

}  // namespace
