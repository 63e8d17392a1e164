// file: addresses: which the game reads from, the path each names, and what it says of the others.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/io/FileUrl.h"
#include "platform/io/Files.h"
#include "support/TestSupport.h"

namespace zuv::test {
namespace {

// PathOf and Refused judge different things. PathOf looks at the address alone, so a path in a
// folder that does not exist still comes back; Refused also looks at the disk and turns that
// address down.
TEST(FileUrl, OnlyAnAbsolutePathOnThisMachineInAnExistingFolderIsTaken) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("my songs"));
    // A regular file standing where a folder is needed, for the "is not a folder" case.
    ASSERT_TRUE(Files::WriteText(dir.File("plain"), "not a folder").ok());
    struct Case {
        std::string url;
        std::string path;  // the path it names, or empty when PathOf refuses it
        const char* why;   // a part of Refused's answer, or null when it is taken
    };
    // The last part, "song_", is never created, so only the folder before it has to exist. The
    // scheme and "localhost" match in any letter case, and a space may be written raw or as %20.
    const Case cases[] = {
        {"file://" + dir.path + "/song_", dir.path + "/song_", nullptr},
        {"file://localhost" + dir.path + "/song_", dir.path + "/song_", nullptr},
        {"FILE://LocalHost" + dir.path + "/song_", dir.path + "/song_", nullptr},
        {"file://" + dir.path + "/my%20songs/song_", dir.path + "/my songs/song_", nullptr},
        {"file://" + dir.path + "/my songs/song_", dir.path + "/my songs/song_", nullptr},
        {"file:///song_", "/song_", nullptr},  // the root folder
        {"file://" + dir.path + "/nowhere/song_", dir.path + "/nowhere/song_", "does not exist"},
        {"file://" + dir.path + "/plain/song_", dir.path + "/plain/song_", "is not a folder"},
        {"file://server.example" + dir.path + "/song_", "", "names the machine \"server.example\""},
        {"file:" + dir.path + "/song_", "", "three slashes"},
        {"file://localhost", "", "no absolute path"},
        {"file:///etc/passwd#song_", "", "fragment"},
        {"file://" + dir.path + "/song_?x=1", "", "query"},
        {"file://" + dir.path + "%2Fsong_", "", "escapes a NUL or a '/'"},
        {"file://" + dir.path + "/song_%00", "", "escapes a NUL"},
        {"file://" + dir.path + "/song_%4", "", "two hex digits"},
        {"file://" + dir.path + "/song_\n", "", "control character"},
        {"https://cdn.example/song_", "", "not a file: address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Result<std::string> path = FileUrl::PathOf(c.url);
        // An empty expected path stands for a refusal by PathOf, so the two must agree before the
        // value is read.
        EXPECT_EQ(path.ok(), !c.path.empty());
        if (path.ok()) {
            EXPECT_EQ(*path, c.path);
        }
        std::string why = FileUrl::Refused(c.url);
        // An empty answer from Refused means the address is taken.
        if (!c.why) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
}

// The second path holds the characters that would break an address if left raw: '#' and '?' would
// begin a fragment or a query, and the '%' before a space would be read as a bad escape. The third
// holds bytes outside ASCII, which must come back unchanged.
TEST(FileUrl, AnAddressMadeOfAPathNamesThatPathAgain) {
    for (const std::string path :
         {"/usr/share/zuvstepper/archives/song_", "/srv/my songs/100% #1?/song_", "/opt/caf\xc3\xa9/song_"}) {
        SCOPED_TRACE(path);
        std::string url = FileUrl::FromPath(path);
        EXPECT_TRUE(FileUrl::IsFileUrl(url));
        EXPECT_EQ(url.find_first_of(" #?"), std::string::npos) << url;
        Result<std::string> back = FileUrl::PathOf(url);
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(*back, path);
    }
}

}  // namespace
}  // namespace zuv::test
