// Where each kind of level's map and song come from, by id: level 1's packed song, the catalogue's
// downloaded ones, the player's own songs and a designer's files played as one level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/MySongs.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "progress/DATA.h"
#include "startup/LevelSource.h"
#include "support/TestSupport.h"

using namespace zuv;

namespace {

using Song = LevelSource::Song;
using Map = LevelSource::Map;

class LevelSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Resources::ContentRoots();
        Resources::SetContentRoots(
            {std::string(ZUV_BINARY_DIR) + "/content", std::string(ZUV_SOURCE_DIR) + "/content"});
        Files::SetDataDir(dir.path);
        DATA::listLevels.clear();
        for (int id = 1; id <= 3; ++id)
            DATA::listLevels.emplace_back(id, "Song " + std::to_string(id), "Singer", 900, 0, 50, false);
    }
    void TearDown() override {
        LevelSource::ForgetDesigner();
        DATA::listLevels.clear();
        Resources::SetContentRoots(saved);
    }

    std::string Put(const std::string& name, const std::string& text) {
        std::ofstream(dir.File(name)) << text;
        return dir.File(name);
    }

    test::TempDir dir;
    std::vector<std::string> saved;
};

struct Case {
    int32_t id;
    Song song;
    Map map;
};

void ExpectSources(const std::vector<Case>& cases, const std::string& setting) {
    for (const Case& c : cases) {
        EXPECT_EQ(LevelSource::SongOf(c.id), c.song) << setting << ", level " << c.id;
        EXPECT_EQ(LevelSource::MapOf(c.id), c.map) << setting << ", level " << c.id;
        // A designer's files may stand in for one of the player's songs.
        if (c.song != Song::Designer) {
            EXPECT_EQ(LevelSource::IsMySong(c.id), c.song == Song::MySong) << setting << ", level " << c.id;
            EXPECT_EQ(LevelSource::IsPacked(c.id), c.song == Song::Packed) << setting << ", level " << c.id;
        }
    }
}

}  // namespace

TEST_F(LevelSourceTest, EachKindOfIdHasItsSongAndMap) {
    ExpectSources({{0, Song::Packed, Map::Content},
                   {1, Song::Packed, Map::Content},
                   {2, Song::Server, Map::Content},
                   {12, Song::Server, Map::Content},
                   {13, Song::Server, Map::Content},  // past the catalogue: asked of the server all the same
                   {MySongs::kFirstId - 1, Song::Server, Map::Content},
                   {MySongs::kFirstId, Song::MySong, Map::MySong},
                   {MySongs::kFirstId + 500, Song::MySong, Map::MySong}},
                  "no designer");
}

TEST_F(LevelSourceTest, ADesignersFilesStandInForTheirLevelOnly) {
    LevelSource::UseDesigner({5, Put("map.json", "{}"), 1000, ""});
    ExpectSources({{5, Song::Designer, Map::Designer},  // a map without a song plays silently
                   {4, Song::Server, Map::Content},
                   {1, Song::Packed, Map::Content}},
                  "designer map");

    LevelSource::UseDesigner({2, "", 0, Put("song.ogg", "")});
    ExpectSources({{2, Song::Designer, Map::Content}, {5, Song::Server, Map::Content}}, "designer song");

    LevelSource::UseDesigner({MySongs::kFirstId, Put("map.json", "{}"), 1000, Put("song.ogg", "")});
    ExpectSources({{MySongs::kFirstId, Song::Designer, Map::Designer},
                   {MySongs::kFirstId + 1, Song::MySong, Map::MySong}},
                  "designer files over a player's song");

    LevelSource::UseDesigner({3, "", 0, ""});
    ExpectSources({{3, Song::Server, Map::Content}}, "designer with neither file");

    LevelSource::ForgetDesigner();
    ExpectSources({{5, Song::Server, Map::Content}, {MySongs::kFirstId, Song::MySong, Map::MySong}},
                  "forgotten");
}

// Maps are read where they lie: the content search stays as the app set it.
TEST_F(LevelSourceTest, MapsAreReadWhereTheyLie) {
    const std::vector<std::string> roots = Resources::ContentRoots();
    const std::string designerMap = Put("designer.json", "{\"ListNote\":[7]}");
    std::filesystem::create_directories(dir.File("mysongs/LevelData"));
    std::ofstream(MySongs::MapPath(MySongs::kFirstId)) << "{\"ListNote\":[8]}";
    LevelSource::UseDesigner({2, designerMap, 1000, ""});

    Result<std::string> designer = LevelSource::ReadMap(2);
    ASSERT_TRUE(designer.ok());
    EXPECT_EQ(*designer, "{\"ListNote\":[7]}");
    Result<std::string> mine = LevelSource::ReadMap(MySongs::kFirstId);
    ASSERT_TRUE(mine.ok());
    EXPECT_EQ(*mine, "{\"ListNote\":[8]}");
    Result<std::string> packed = LevelSource::ReadMap(1);
    ASSERT_TRUE(packed.ok());
    EXPECT_EQ(*packed, *Resources::LoadText("LevelData/Level_1"));

    // A player's song whose map has gone is missing like any level's map.
    Result<std::string> gone = LevelSource::ReadMap(MySongs::kFirstId + 1);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(
        gone.error().message,
        Resources::LoadText("LevelData/Level_" + std::to_string(MySongs::kFirstId + 1)).error().message);
    EXPECT_EQ(Resources::ContentRoots(), roots);
}

// The run shows a designer's map under the catalogue level's name, or as "Designer map" past the
// catalogue's end, at the designer's speed; a song alone changes no record.
TEST_F(LevelSourceTest, ADesignersMapHasItsRecord) {
    struct RecordCase {
        LevelSource::Designer designer;
        const char* name;  // null: the level's record is the catalogue's own
        int32_t speed;
    };
    const std::string map = Put("map.json", "{}");
    for (const RecordCase& c :
         {RecordCase{{2, map, 1200, ""}, "Song 2", 1200}, RecordCase{{9, map, 700, ""}, "Designer map", 700},
          RecordCase{{2, "", 0, Put("song.ogg", "")}, nullptr, 900}}) {
        LevelSource::UseDesigner(c.designer);
        const int32_t id = c.designer.id;
        const InfoDataLevel* record = DATA::FindLevel(id);
        ASSERT_NE(record, nullptr) << id;
        EXPECT_EQ(record->id, id);
        EXPECT_EQ(record->nameLevel, c.name ? c.name : "Song " + std::to_string(id)) << id;
        EXPECT_EQ(record->speed, c.speed) << id;
        EXPECT_EQ(LevelSource::DesignerRecord(id) != nullptr, c.name != nullptr) << id;
        EXPECT_EQ(DATA::FindLevel(id + 1) == nullptr, id + 1 > 3) << "only the designer's level has a record";
    }
    EXPECT_EQ(DATA::listLevels.size(), 3u);
    EXPECT_EQ(DATA::listLevels[1].speed, 900) << "the catalogue itself is left as it was read";
}
