/*
 * Checks resource lookup against two temporary content folders, listed with the generated one
 * ahead of the source one. Level_12 exists in both with different contents, so the text that comes
 * back tells which folder was used. The root list is static state of Resources, so SetUp keeps a
 * copy and TearDown puts it back for later tests.
 */
#include "platform/io/Resources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TestSupport.h"

namespace {

using zuv::Resources;
using zuv::test::TempDir;

// Creates the parent folders first, since an ofstream does not. The temporary stream closes at the
// end of its statement, so the file is complete on return.
void Put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Resources::ContentRoots();
        Put(generated.File("LevelData/Level_12.json"), "{\"ListNote\":[1]}");
        // The explicit length 6 keeps the two zero bytes; built from the literal alone, the string
        // would end after 4.
        Put(generated.File("songs/song_1.ogg"), std::string("OggS\0\0", 6));
        Put(source.File("LevelData/Level_12.json"), "{\"ListNote\":[2]}");
        Put(source.File("LevelData/Level_13.json"), "{\"ListNote\":[3]}");
        Put(source.File("Level.json"), "{\"Level\":[]}");
        Resources::SetContentRoots({generated.path, source.path});
    }
    void TearDown() override { Resources::SetContentRoots(saved); }

    TempDir generated, source;
    std::vector<std::string> saved;
};

TEST_F(ResourcesTest, TextResourcesAreJsonFilesFoundInRootOrder) {
    EXPECT_EQ(*Resources::LoadText("LevelData/Level_12"), "{\"ListNote\":[1]}");
    EXPECT_EQ(*Resources::LoadText("LevelData/Level_13"), "{\"ListNote\":[3]}");
    EXPECT_EQ(*Resources::LoadText("Level"), "{\"Level\":[]}");
    EXPECT_EQ(Resources::FindPath("LevelData/Level_13.json"), source.File("LevelData/Level_13.json"));
    auto song = Resources::LoadBytes("songs/song_1.ogg");
    ASSERT_TRUE(song);
    EXPECT_EQ(song->size(), 6u);
}

TEST_F(ResourcesTest, MissingResourcesAreErrorsWithTheirPath) {
    auto text = Resources::LoadText("LevelData/Level_99");
    ASSERT_FALSE(text);
    EXPECT_NE(text.error().message.find("LevelData/Level_99"), std::string::npos);
    auto bytes = Resources::LoadBytes("songs/song_2.ogg");
    ASSERT_FALSE(bytes);
    EXPECT_NE(bytes.error().message.find("songs/song_2.ogg"), std::string::npos);
    EXPECT_EQ(Resources::FindPath("songs/song_2.ogg"), "");
    EXPECT_EQ(Resources::FindPath("LevelData"), "");  // a folder is not a resource
    // Resource paths stay inside the content folders.
    EXPECT_EQ(Resources::FindPath("../" + std::filesystem::path(source.path).filename().string() + "/Level.json"), "");
    // An absolute path is refused even though the file exists inside a content root.
    EXPECT_EQ(Resources::FindPath(source.File("Level.json")), "");
}

}  // namespace
