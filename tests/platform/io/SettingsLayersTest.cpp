// The settings layers: each file over the ones before it, key by key and field by field, and a
// missing or broken file skipped (the broken one told, with its path) while the others apply.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/io/Files.h"
#include "platform/io/SettingsLayers.h"
#include "support/TestSupport.h"

namespace zuv::test {
namespace {

// What lies at a layer's path.
enum class Kind { Text, Missing, Folder, Fifo, LinkToFifo, LinkToText, Huge };

// Only Kind::Text and Kind::LinkToText use text; Make ignores it for the other kinds. A default
// LayerFile is Missing, so nothing is put at the path.
struct LayerFile {
    Kind kind = Kind::Missing;
    const char* text = "";
};

LayerFile Text(const char* text) {
    return {Kind::Text, text};
}
const LayerFile kMissing{Kind::Missing}, kFolder{Kind::Folder}, kFifo{Kind::Fifo},
    kLinkToFifo{Kind::LinkToFifo}, kHuge{Kind::Huge};

// Puts at path what file.kind asks for. It returns void because the ASSERT_ macros need that, and
// a failed one leaves Make only, with the failure recorded for the running test. The parent folder
// of path must exist already, since mkfifo and create_symlink do not make it.
void Make(const TempDir& dir, const std::string& path, const LayerFile& file) {
    switch (file.kind) {
        case Kind::Text:
            ASSERT_TRUE(Files::WriteText(path, file.text).ok());
            break;
        case Kind::Missing:
            break;
        case Kind::Folder:
            std::filesystem::create_directories(path);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            break;
        case Kind::LinkToFifo:
            // The FIFO itself lies beside the layer folders and only the link stands at path, so a
            // check that looks at the link without following it would not see a FIFO. The fixed
            // name allows one such layer per TempDir: a second mkfifo on it would fail.
            ASSERT_EQ(::mkfifo(dir.File("a-fifo").c_str(), 0644), 0);
            std::filesystem::create_symlink(dir.File("a-fifo"), path);
            break;
        case Kind::LinkToText:
            ASSERT_TRUE(Files::WriteText(dir.File("linked.json"), file.text).ok());
            std::filesystem::create_symlink(dir.File("linked.json"), path);
            break;
        // The pad alone is kMaxBytes long, so the braces and the other key carry the file past the
        // limit. Its contentUrl differs from the one in the defaults, so the merged value would
        // show it if this layer were applied.
        case Kind::Huge: {
            // A valid object, only too large: the size alone refuses it.
            std::string text = "{\"contentUrl\":\"https://huge.example/song_\",\"pad\":\"" +
                               std::string(SettingsLayers::kMaxBytes, 'x') + "\"}";
            ASSERT_TRUE(Files::WriteText(path, text).ok());
            break;
        }
    }
}

TEST(SettingsLayers, EachLayerOverridesTheOnesBeforeAndABrokenOneIsToldAndSkipped) {
    // Holds both plain strings and a nested object, so the cases can tell a key replaced outright
    // from an object merged by field.
    const char* defaults = R"({"privacyUrl":"https://p.example/","contentUrl":"https://pkg.example/song_",
                              "ads":{"fill":1.0,"latency":0.8,"viewer":"watch"}})";
    struct Case {
        const char* name;
        // In the order they are read, the later over the earlier.
        LayerFile defaults, system, user;
        const char* contentUrl;  // merged
        // A field that no applied layer sets is expected to read as 0, and a string as empty, as
        // in the case with broken defaults.
        double fill, latency;    // merged "ads"
        const char* viewer;
        const char* told;  // a part of the one log line expected, or null for none
    };
    // Two cases traced: with fill 0.5 from the system layer and viewer "player" from the user
    // layer, latency stays 0.8 from the defaults. Where the defaults have ads as the number 3,
    // there is nothing to merge into, so the user's object stands alone: fill is 0.25, latency
    // reads 0 and viewer is empty. The broken files take turns in all three positions, to show
    // that the layers around them still apply.
    const Case cases[] = {
        {"defaults alone", Text(defaults), kMissing, kMissing, "https://pkg.example/song_", 1.0, 0.8, "watch",
         nullptr},
        {"the player's over the operator's over the defaults", Text(defaults),
         Text(R"({"contentUrl":"https://etc.example/song_"})"),
         Text(R"({"contentUrl":"https://home.example/song_"})"), "https://home.example/song_", 1.0, 0.8,
         "watch", nullptr},
        {"the operator's alone", Text(defaults), Text(R"({"contentUrl":"https://etc.example/song_"})"),
         kMissing, "https://etc.example/song_", 1.0, 0.8, "watch", nullptr},
        {"ads merge field by field", Text(defaults), Text(R"({"ads":{"fill":0.5}})"),
         Text(R"({"ads":{"viewer":"player"}})"), "https://pkg.example/song_", 0.5, 0.8, "player", nullptr},
        {"an object over a value replaces it", Text(R"({"ads":3})"), kMissing,
         Text(R"({"ads":{"fill":0.25}})"), "", 0.25, 0, "", nullptr},
        {"not JSON", Text(defaults), Text(R"({"contentUrl":)"), Text(R"({"ads":{"fill":0.5}})"),
         "https://pkg.example/song_", 0.5, 0.8, "watch", "system/settings.json is not JSON"},
        {"not an object", Text(defaults), Text(R"({"ads":{"fill":0.5}})"), Text(R"(["contentUrl"])"),
         "https://pkg.example/song_", 0.5, 0.8, "watch", "user/settings.json is not a JSON object"},
        {"a folder", Text(defaults), kFolder, Text(R"({"ads":{"latency":2}})"), "https://pkg.example/song_",
         1.0, 2.0, "watch", "system/settings.json is not a regular file"},
        {"a FIFO", Text(defaults), Text(R"({"ads":{"latency":2}})"), kFifo, "https://pkg.example/song_", 1.0,
         2.0, "watch", "user/settings.json is not a regular file"},
        {"a link to a FIFO", Text(defaults), kMissing, kLinkToFifo, "https://pkg.example/song_", 1.0, 0.8,
         "watch", "user/settings.json is not a regular file"},
        {"a link to a file",
         Text(defaults),
         kMissing,
         {Kind::LinkToText, R"({"ads":{"fill":0}})"},
         "https://pkg.example/song_",
         0.0,
         0.8,
         "watch",
         nullptr},
        {"too large", Text(defaults), kHuge, kMissing, "https://pkg.example/song_", 1.0, 0.8, "watch",
         "larger than 1048576 bytes"},
        {"broken defaults", Text("{,"), Text(R"({"contentUrl":"https://etc.example/song_"})"), kMissing,
         "https://etc.example/song_", 0, 0, "", "defaults/settings.json is not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const char* folder : {"defaults", "system", "user"})
            std::filesystem::create_directories(dir.File(folder));
        const std::string defaultsFile = dir.File("defaults/settings.json"),
                          systemFile = dir.File("system/settings.json"),
                          userFile = dir.File("user/settings.json");
        Make(dir, defaultsFile, c.defaults);
        Make(dir, systemFile, c.system);
        Make(dir, userFile, c.user);

        // Started after the files are made and before Read, so that the line count below covers
        // the reading and merging.
        LogCapture log;
        // Opening a FIFO for reading normally waits for a writer, and here none ever comes.
        const auto started = std::chrono::steady_clock::now();
        SettingsLayers layers = SettingsLayers::Read(defaultsFile, {systemFile, userFile});
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5))
            << "a FIFO must not block";
        // Still an object when the defaults cannot be parsed; the getters below rely on that.
        Json merged = layers.Merged();
        EXPECT_TRUE(merged.IsObject());
        EXPECT_EQ(merged.GetString("contentUrl"), c.contentUrl);
        Json ads = merged.Get("ads");
        // A tolerance, because 0.8 has no exact binary form and may be rounded on the way.
        EXPECT_NEAR(ads.GetFloat("fill"), c.fill, 1e-6);
        EXPECT_NEAR(ads.GetFloat("latency"), c.latency, 1e-6);
        EXPECT_EQ(ads.GetString("viewer"), c.viewer);
        if (c.told) {
            // Exactly one line: the broken file is told once, and missing layers add nothing. The
            // assertion also guards the indexing below.
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find(c.told), std::string::npos) << log.lines[0];
            // c.told holds just the end of the path, so the temporary folder is looked for
            // separately.
            EXPECT_NE(log.lines[0].find(dir.path), std::string::npos) << "the path is told: " << log.lines[0];
        } else {
            // The message is built only when the check fails, so front() is not called on an empty
            // list.
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        }
    }
}

// Three layers are read: contentUrl is in all of them, so the user file is named; contentCa is
// only in the system file, which is named although the user file comes later. A key found only in
// the defaults, or nowhere, gives null.
TEST(SettingsLayers, OverridingNamesTheLastLayerOverTheDefaultsThatSetsAKey) {
    TempDir dir;
    ASSERT_TRUE(Files::WriteText(dir.File("defaults.json"), R"({"contentUrl":"a","privacyUrl":"p"})").ok());
    ASSERT_TRUE(Files::WriteText(dir.File("system.json"), R"({"contentUrl":"b","contentCa":"c"})").ok());
    ASSERT_TRUE(Files::WriteText(dir.File("user.json"), R"({"contentUrl":"d"})").ok());
    SettingsLayers layers =
        SettingsLayers::Read(dir.File("defaults.json"), {dir.File("system.json"), dir.File("user.json")});
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(layers.Overriding("contentUrl"), nullptr);
    EXPECT_EQ(layers.Overriding("contentUrl")->path, dir.File("user.json"));
    ASSERT_NE(layers.Overriding("contentCa"), nullptr);
    EXPECT_EQ(layers.Overriding("contentCa")->path, dir.File("system.json"));
    EXPECT_EQ(layers.Overriding("privacyUrl"), nullptr) << "set by the defaults only";
    EXPECT_EQ(layers.Overriding("ads"), nullptr);
}

// Sets an environment variable (or clears it, for null) while it lives.
class ScopedVariable {
public:
    // The old value is copied before the change, since setenv or unsetenv may invalidate the
    // pointer getenv returned.
    ScopedVariable(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) before = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // A variable that was unset is cleared again, not left as an empty string.
    ~ScopedVariable() {
        if (before)
            ::setenv(name, before->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    // Not copied, so the string must outlive this object, whose destructor uses it.
    const char* name;
    // Empty optional means the variable was unset; a variable set to "" is held as an empty
    // string.
    std::optional<std::string> before;
};

TEST(SettingsLayers, TheOperatorsAndThePlayersFoldersComeFromTheEnvironment) {
    struct Case {
        const char* system;  // ZUV_SYSTEM_CONFIG_DIR, null for unset
        const char* xdg;     // XDG_CONFIG_HOME
        const char* home;    // HOME
        const char* systemFolder;
        // Empty when no user folder can be found.
        const char* userFolder;
    };
    // An empty variable counts as unset, and a relative XDG_CONFIG_HOME is passed over in favour
    // of HOME. The system variable names the folder itself, so "/tmp/etc" is used as it is, while
    // "/tmp/xdg" gets "/zuvstepper" added. With neither XDG_CONFIG_HOME nor HOME there is no user
    // folder.
    const Case cases[] = {
        {nullptr, nullptr, "/home/ann", "/etc/zuvstepper", "/home/ann/.config/zuvstepper"},
        {"", "", "/home/ann", "/etc/zuvstepper", "/home/ann/.config/zuvstepper"},
        {"/tmp/etc", "/tmp/xdg", "/home/ann", "/tmp/etc", "/tmp/xdg/zuvstepper"},
        {nullptr, "relative/xdg", "/home/ann", "/etc/zuvstepper", "/home/ann/.config/zuvstepper"},
        {nullptr, nullptr, nullptr, "/etc/zuvstepper", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + (c.xdg ? c.xdg : "(unset)"));
        // All three live to the end of the iteration and then restore the real environment, so no
        // case sees the values of the one before.
        ScopedVariable system(SettingsLayers::kSystemFolderVariable, c.system), xdg("XDG_CONFIG_HOME", c.xdg),
            home("HOME", c.home);
        EXPECT_EQ(SettingsLayers::SystemFolder(), c.systemFolder);
        EXPECT_EQ(SettingsLayers::UserFolder(), c.userFolder);
        // The system file comes first and the user file last, the order in which Read lets the
        // later one win.
        std::vector<std::string> files = SettingsLayers::OverrideFiles();
        ASSERT_FALSE(files.empty());
        EXPECT_EQ(files.front(), std::string(c.systemFolder) + "/settings.json");
        // An empty user folder must add no entry; otherwise the list would hold "/settings.json"
        // at the root.
        EXPECT_EQ(files.size(), *c.userFolder ? 2u : 1u);
        if (files.size() == 2) {
            EXPECT_EQ(files.back(), std::string(c.userFolder) + "/settings.json");
        }
    }
}

}  // namespace
}  // namespace zuv::test
