// Which content server addresses the game takes, and what it says about the others.
#include "startup/ContentSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "platform/io/SettingsLayers.h"
#include "support/TestSupport.h"

namespace {

// Checks which content address ContentSettings::Resolve settles on, and what its error says when
// it refuses one. Some tests pass an address and an optional certificate file directly; others
// pass settings layers read from temporary files, with the command line's address as an override.
// The content roots are static state shared by the whole process, so the tests that rely on
// packaged settings set the roots before resolving.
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
        // A wrong verdict is already reported above without ending the loop, so both branches ask
        // ok() again before touching the error or the value.
        if (!c.taken && !settings.ok()) {
            EXPECT_FALSE(settings.error().message.empty());
        }
        if (c.taken && settings.ok()) {
            EXPECT_EQ(settings->contentUrl, c.url);
        }
    }
    auto http = ContentSettings::Resolve("http://cdn.example.com/song_");
    ASSERT_FALSE(http.ok());
    // The refused address contains "http:" but not "https", so repeating it in the message would
    // not pass; the text has to mention https itself.
    EXPECT_NE(http.error().message.find("https"), std::string::npos) << http.error().message;
}

TEST(ContentSettings, ACaFileMustExist) {
    zuv::test::TempDir dir;
    auto missing = ContentSettings::Resolve("https://cdn.example.com/song_", dir.File("nope.pem"));
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("nope.pem"), std::string::npos);
    // One header line is no complete certificate, yet the file is accepted below: resolving asks
    // for the file's presence, not for valid contents.
    ASSERT_TRUE(zuv::Files::WriteText(dir.File("ca.pem"), "-----BEGIN CERTIFICATE-----\n"));
    auto given = ContentSettings::Resolve("https://cdn.example.com/song_", dir.File("ca.pem"));
    ASSERT_TRUE(given.ok());
    EXPECT_EQ(given->contentCa, dir.File("ca.pem"));
}

// The address from the layers, the command line and the songs package: the package's folder is
// the default only while nothing above the game's own settings names an address.
TEST(ContentSettings, TheSongsPackageIsTheDefaultUnlessALayerOrTheCommandLineNamesAnAddress) {
    zuv::test::TempDir dir;
    const std::string content = dir.File("share zuv");  // a blank, escaped in the address
    std::filesystem::create_directories(content);
    ASSERT_TRUE(zuv::Files::WriteText(content + "/settings.json", R"({"contentUrl":"https://pkg.example/song_"})"));
    ASSERT_TRUE(zuv::Files::WriteText(dir.File("etc.json"), R"({"contentUrl":"https://etc.example/song_"})"));
    ASSERT_TRUE(zuv::Files::WriteText(dir.File("ads-only.json"), R"({"ads":{"fill":0}})"));
    // Same address as the package's own settings.json, but in a layer above it. The expected
    // result is this address and not the archives folder, so the choice must depend on where an
    // address was named, not on whether its text differs.
    ASSERT_TRUE(zuv::Files::WriteText(dir.File("same.json"), R"({"contentUrl":"https://pkg.example/song_"})"));
    const std::string packaged = "file://" + dir.path + "/share%20zuv/archives/song_";
    struct Case {
        const char* name;
        bool archives;                     // the content folder holds archives/
        std::vector<std::string> layers;   // over the content folder's settings.json
        std::string urlOverride;
        std::string url;                   // chosen
    };
    const Case cases[] = {
        {"no package", false, {}, "", "https://pkg.example/song_"},
        {"the package", true, {}, "", packaged},
        {"the package, a layer without an address", true, {dir.File("ads-only.json")}, "", packaged},
        {"an operator's address", true, {dir.File("etc.json"), dir.File("ads-only.json")}, "", "https://etc.example/song_"},
        {"a layer naming the packaged address again", true, {dir.File("same.json")}, "", "https://pkg.example/song_"},
        {"the command line", true, {dir.File("etc.json")}, "http://127.0.0.1:9/song_", "http://127.0.0.1:9/song_"},
    };
    zuv::Resources::SetContentRoots({content});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one content folder, so archives/ left by the case before would make "no
        // package" look packaged. It is removed first and made again only where the case wants it.
        std::filesystem::remove_all(content + "/archives");
        if (c.archives) std::filesystem::create_directories(content + "/archives");
        zuv::SettingsLayers layers = zuv::SettingsLayers::Read(content + "/settings.json", c.layers);
        // An empty override counts as no command line address. In the last case both etc.json and
        // the override name one, and the override wins.
        auto settings = ContentSettings::Resolve(layers, c.urlOverride, "");
        ASSERT_TRUE(settings.ok()) << settings.error().message;
        EXPECT_EQ(settings->contentUrl, c.url);
    }
}

TEST(ContentSettings, ABadAddressInALayerIsRefusedNamingItsFile) {
    zuv::test::LogCapture quiet;
    zuv::test::TempDir dir;
    ASSERT_TRUE(zuv::Files::WriteText(dir.File("defaults.json"), R"({"contentUrl":"https://pkg.example/song_"})"));
    struct Case {
        const char* layer;
        const char* why;
    };
    // Each reason is a fragment looked for inside the message. The last layer names only a
    // certificate file, so the address still comes from defaults.json, yet the message must blame
    // user.json, which holds the bad value.
    const Case cases[] = {
        {R"({"contentUrl":"http://cdn.example.com/song_"})", "plain http:"},
        {R"({"contentUrl":"file:///no/such/folder/song_"})", "does not exist"},
        {R"({"contentUrl":"file://nas/songs/song_"})", "names the machine"},
        {R"({"contentUrl":42})", "must be text"},
        {R"({"contentCa":"/no/such/ca.pem"})", "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        // Every case overwrites the same user.json, so the layers have to be read after this write
        // and inside the loop.
        ASSERT_TRUE(zuv::Files::WriteText(dir.File("user.json"), c.layer));
        auto settings = ContentSettings::Resolve(
            zuv::SettingsLayers::Read(dir.File("defaults.json"), {dir.File("user.json")}), "", "");
        // Stops the whole test if a bad layer is accepted, because the checks below read an error
        // that would not exist.
        ASSERT_FALSE(settings.ok());
        EXPECT_NE(settings.error().message.find(c.why), std::string::npos) << settings.error().message;
        EXPECT_NE(settings.error().message.find(dir.File("user.json")), std::string::npos) << settings.error().message;
    }
}

}  // namespace
