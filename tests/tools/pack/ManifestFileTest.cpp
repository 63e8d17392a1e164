// The manifest file pack adds to: the levels packed are added or replace their entries, every other
// entry stays as it was, and a file that is not a manifest is refused and left as it is.
#include "ManifestFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/io/Files.h"
#include "support/TestSupport.h"

namespace {

struct Entry {
    int id;
    uint64_t size;
    char digit;  // the SHA-256 is this hex digit 64 times
};

// The manifest as it ships, written out by hand: ids in numeric order, two-space indents.
std::string Shipped(const std::vector<Entry>& entries) {
    std::string text = "{";
    for (size_t i = 0; i < entries.size(); ++i) {
        text += std::string(i ? "," : "") + "\n  \"" + std::to_string(entries[i].id) + "\": {\n    \"size\": " +
                std::to_string(entries[i].size) + ",\n    \"sha256\": \"" + std::string(64, entries[i].digit) +
                "\"\n  }";
    }
    return text + "\n}\n";
}

TEST(ManifestFile, PackedLevelsAreAddedOrReplacedAndTheOthersKept) {
    const std::string a(64, 'a');
    struct Case {
        const char* what;
        std::optional<std::string> before;  // the file's text; none: there is no file
        std::vector<Entry> packed;
        std::optional<std::string> after;   // the file's text afterwards; none: refused
        const char* why = "";               // part of the refusal, when refused
    };
    const Case cases[] = {
        {"a new level joins the published ones, in numeric order",
         Shipped({{2, 10, 'a'}, {3, 20, 'b'}}), {{13, 30, 'c'}}, Shipped({{2, 10, 'a'}, {3, 20, 'b'}, {13, 30, 'c'}})},
        {"a level packed again replaces its entry alone",
         Shipped({{2, 10, 'a'}, {3, 20, 'b'}, {4, 40, 'e'}}), {{3, 99, 'd'}},
         Shipped({{2, 10, 'a'}, {3, 99, 'd'}, {4, 40, 'e'}})},
        {"no file: a new manifest", std::nullopt, {{13, 30, 'c'}, {10, 5, 'f'}},
         Shipped({{10, 5, 'f'}, {13, 30, 'c'}})},
        {"a manifest in another layout comes back in the shipped one",
         R"({"3":{"sha256":")" + std::string(64, 'b') + R"(","size":20},"2":{"size":10,"sha256":")" + a + R"("}})",
         {{12, 7, 'c'}}, Shipped({{2, 10, 'a'}, {3, 20, 'b'}, {12, 7, 'c'}})},
        {"an empty manifest", "{}", {{2, 1, 'a'}}, Shipped({{2, 1, 'a'}})},
        {"not JSON", R"({"2": {"size": 10, "sha)", {{13, 30, 'c'}}, std::nullopt, "not JSON"},
        {"an empty file", "", {{13, 30, 'c'}}, std::nullopt, "not JSON"},
        {"a list", "[1, 2]", {{13, 30, 'c'}}, std::nullopt, "not an object"},
        {"an entry without its digest", R"({"2": {"size": 10}})", {{13, 30, 'c'}}, std::nullopt, "\"2\""},
        {"an entry for level 1", R"({"1": {"size": 10, "sha256": ")" + a + R"("}})", {{13, 30, 'c'}}, std::nullopt,
         "\"1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zuv::test::TempDir dir;
        const std::string path = dir.File("SongArchives.json");
        if (c.before) {
            ASSERT_TRUE(zuv::Files::WriteText(path, *c.before));
        }

        zuv::Result<SongArchives> manifest = ManifestFile::Read(path);
        if (!c.after) {
            ASSERT_FALSE(manifest.ok());
            EXPECT_NE(manifest.error().message.find(path), std::string::npos) << manifest.error().message;
            EXPECT_NE(manifest.error().message.find(c.why), std::string::npos) << manifest.error().message;
            EXPECT_EQ(*zuv::Files::ReadText(path), *c.before);
            continue;
        }
        ASSERT_TRUE(manifest.ok()) << manifest.error().message;
        for (const Entry& e : c.packed) manifest->Put(e.id, {e.size, std::string(64, e.digit)});
        ASSERT_TRUE(ManifestFile::Write(path, *manifest));
        EXPECT_EQ(*zuv::Files::ReadText(path), *c.after);
        EXPECT_EQ(dir.List(), std::vector<std::string>{"SongArchives.json"});  // no temporary file left over
        // The game reads back what was written.
        EXPECT_TRUE(SongArchives::Parse(*c.after).ok());
    }
}

TEST(ManifestFile, AManifestThatCannotBeReadIsRefusedNotStartedAnew) {
    zuv::test::TempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    std::filesystem::create_symlink(dir.File("nowhere"), dir.File("dangling"));
    for (const char* name : {"folder", "dangling"}) {
        SCOPED_TRACE(name);
        zuv::Result<SongArchives> manifest = ManifestFile::Read(dir.File(name));
        ASSERT_FALSE(manifest.ok());
        EXPECT_NE(manifest.error().message.find(dir.File(name)), std::string::npos) << manifest.error().message;
    }
}

}  // namespace
