// The player's songs on disk: ids of their own range never given twice, removal that takes the
// song's stars with it, and the sweep of what an unfinished import left.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/MySongs.h"
#include "import/SongImport.h"
#include "platform/audio/AudioClip.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "progress/DATA.h"
#include "progress/ProgressScene.h"
#include "startup/LevelSource.h"

using namespace zuv;

namespace {

// The scene's temporary folder doubles as the data folder, so songs saved by one test are not on
// disk for the next. DATA::listMySongs is static and outlives the fixture, which is why TearDown
// empties it.
class MySongsTest : public ::testing::Test {
protected:
    void SetUp() override { Files::SetDataDir(scene.dir.path); }
    void TearDown() override { DATA::listMySongs.clear(); }

    // Saves a song of three bytes with an empty map, which is enough here because Save does not
    // decode either. The returned record carries the id Save assigned. A failed save is recorded
    // with EXPECT, since ASSERT cannot be used in a function that returns a value, and the unsaved
    // record comes back.
    MySong Saved(const std::string& title) {
        MySong song;
        song.title = title;
        song.speed = 800;
        song.difficulty = "normal";
        song.seconds = 30;
        Result<MySong> saved = MySongs::Save(song, {1, 2, 3}, "{\"ListNote\":[]}\n");
        EXPECT_TRUE(saved.ok()) << (saved ? "" : saved.error().message);
        return saved ? *saved : song;
    }

    progress_test::ProgressScene scene;
    test::LogCapture log;
};

}  // namespace

TEST_F(MySongsTest, RemovalDeletesTheFilesAndTheStarsAndNoIdIsGivenTwice) {
    MySong first = Saved("First");
    MySong second = Saved("Second");
    EXPECT_EQ(first.id, MySongs::kFirstId);
    EXPECT_EQ(second.id, MySongs::kFirstId + 1);
    MySongs::Load();
    ASSERT_EQ(DATA::listMySongs.size(), 2u);
    // ASSERT, because the next lines dereference the result.
    ASSERT_NE(DATA::FindLevel(second.id), nullptr);
    EXPECT_EQ(DATA::FindLevel(second.id)->nameLevel, "Second");
    EXPECT_EQ(DATA::FindLevel(second.id)->speed, 800);

    // Three stars on the second song and one on level 1; the second song was chosen last.
    scene.data->SetDataEndGame(1, 0, 1);
    scene.data->SetDataEndGame(second.id, 0, 3);
    scene.data->Set_Level_Selected(second.id);
    // Level 1 gave 1 star and the second song 3, so the total starts at 4.
    ASSERT_EQ(scene.Store().GetInt("KEY_STAR"), 4);

    ASSERT_TRUE(MySongs::Remove(second.id).ok());
    EXPECT_FALSE(std::filesystem::exists(MySongs::SongPath(second.id)));
    EXPECT_FALSE(std::filesystem::exists(MySongs::MapPath(second.id)));
    EXPECT_FALSE(scene.Store().HasKey("KEY_LEVEL_STAR" + std::to_string(second.id)));
    // The total drops by the removed song's own stars, 4 - 3 = 1, and level 1 keeps its star.
    EXPECT_EQ(scene.Store().GetInt("KEY_STAR"), 1);
    // The removed song was the selected level, so the selection falls back to level 1 and does not
    // name a level that is gone.
    EXPECT_EQ(scene.Store().GetInt("KEY_LEVEL_SELECTED"), 1);
    // There is no second Load before this, so Remove must also update the list in memory.
    EXPECT_EQ(DATA::FindLevel(second.id), nullptr);
    ASSERT_EQ(MySongs::Read().size(), 1u);
    EXPECT_EQ(MySongs::Read()[0].title, "First");
    EXPECT_TRUE(std::filesystem::exists(MySongs::SongPath(first.id)));

    // The removed song's id is not given again, so nothing stored under it can come back.
    EXPECT_EQ(Saved("Third").id, MySongs::kFirstId + 2);
    EXPECT_FALSE(MySongs::Remove(1).ok());  // a catalogue level is not the player's to delete
}

TEST_F(MySongsTest, LoadSweepsOldFilesNoIndexListsAndMakesTheMapsFindable) {
    MySong kept = Saved("Kept");
    std::filesystem::create_directories(MySongs::Folder() + "/LevelData");
    // An import that died before its index entry: old files go, fresh ones (another process may be
    // writing them right now) stay.
    const int32_t oldId = MySongs::kFirstId + 7, freshId = MySongs::kFirstId + 8;
    for (int32_t id : {oldId, freshId}) {
        std::ofstream(MySongs::SongPath(id)) << "half a song";
        std::ofstream(MySongs::MapPath(id)) << "{}";
    }
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(MySongs::SongPath(oldId), old);
    std::filesystem::last_write_time(MySongs::MapPath(oldId), old);
    std::ofstream(MySongs::Folder() + "/notes.txt") << "the player's own file";

    MySongs::Load();
    EXPECT_FALSE(std::filesystem::exists(MySongs::SongPath(oldId)));
    EXPECT_FALSE(std::filesystem::exists(MySongs::MapPath(oldId)));
    EXPECT_TRUE(std::filesystem::exists(MySongs::SongPath(freshId)));
    EXPECT_TRUE(std::filesystem::exists(MySongs::Folder() + "/notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(MySongs::SongPath(kept.id)));
    EXPECT_TRUE(LevelSource::ReadMap(kept.id).ok());
}

TEST_F(MySongsTest, ADamagedIndexListsNothingAndIsNotOverwritten) {
    Saved("Before");
    // Replaces the valid index with JSON cut off inside its list. The temporary stream closes at
    // the end of the statement, so the text is on disk before Load reads it.
    std::ofstream(MySongs::Folder() + "/index.json") << "{\"next\": 100002, \"songs\": [";
    MySongs::Load();
    EXPECT_TRUE(DATA::listMySongs.empty());
    MySong song;
    song.speed = 800;
    // Save has to fail here: writing a new index would lose what the damaged one still holds.
    EXPECT_FALSE(MySongs::Save(song, {1}, "{}").ok());
    EXPECT_EQ(*Files::ReadText(MySongs::Folder() + "/index.json"), "{\"next\": 100002, \"songs\": [");
}

// Ids at the top of the int32 range: the last ones are given out, then adding a song says that
// none is left, and the songs listed keep their ids and their place in the list.
TEST_F(MySongsTest, IdsRunToTheTopOfTheirRangeAndThenNoneIsGiven) {
    std::filesystem::create_directories(MySongs::Folder());
    std::ofstream(MySongs::Folder() + "/index.json") << R"({"next": 2147483646, "songs": []})";
    EXPECT_EQ(Saved("Second to last").id, INT32_MAX - 1);
    EXPECT_EQ(Saved("Last").id, INT32_MAX);
    MySong more;
    more.speed = 800;
    Result<MySong> refused = MySongs::Save(more, {1}, "{}");
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("no level id is left"), std::string::npos) << refused.error().message;
    EXPECT_FALSE(std::filesystem::exists(MySongs::SongPath(INT32_MAX - 2)));

    MySongs::Load();  // the top id's files are the index's, not an unfinished import's
    ASSERT_EQ(DATA::listMySongs.size(), 2u);
    EXPECT_EQ(DATA::listMySongs[1].id, INT32_MAX);
    EXPECT_TRUE(std::filesystem::exists(MySongs::SongPath(INT32_MAX)));

    // Written by hand: a song at the top id and a "next" below it; the song still counts.
    std::ofstream(MySongs::Folder() + "/index.json")
        << R"({"next": 100001, "songs": [{"id": 2147483647, "title": "Top", "speed": 900}]})";
    ASSERT_EQ(MySongs::Read().size(), 1u);
    EXPECT_FALSE(MySongs::Save(more, {1}, "{}").ok());
}

TEST(SongImportTitle, TagOrFileNameMadeSafeForALabel) {
    struct Case {
        const char* tag;
        const char* path;
        const char* title;
    } cases[] = {
        {"Night Drive", "/music/track01.flac", "Night Drive"},
        {"", "/music/Summer Song.mp3", "Summer Song"},
        {"   ", "/music/dir.v2/take 3.ogg", "take 3"},
        {"<color=#ff0000>Red</color>", "/x.wav", "color=#ff0000Red/color"},
        {"Line\nbreak\ttab", "/x.wav", "Line break tab"},
        {"", "/music/.wav", ".wav"},
        {"\x01\x02", "/music/", "My song"},
        {"A very long title that goes on and on past what a list entry can show in one line", "/x.wav",
         "A very long title that goes on and on past what a list entry"},
        {"Über Café Ünïcödé Ünïcödé Ünïcödé Ünïcödé Ünïcödé Ünïcödé", "/x.wav",
         "Über Café Ünïcödé Ünïcödé Ünïcödé Ünïcödé"},  // whole characters, within 60 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(SongImport::TitleFor(c.tag, c.path), c.title) << c.tag << " / " << c.path;
}

// A song that cannot be opened plays silently; the log says whether its file is gone or damaged.
TEST_F(MySongsTest, ASongThatCannotBeOpenedIsLoggedAndGivesNoClip) {
    MySong damaged = Saved("Damaged");  // three bytes, no Ogg Vorbis song
    MySong gone = Saved("Gone");
    std::filesystem::remove(MySongs::SongPath(gone.id));
    EXPECT_EQ(MySongs::OpenSong(damaged.id), nullptr);
    EXPECT_TRUE(log.Heard("MySongs: " + MySongs::SongPath(damaged.id) + ": audio clip song_" +
                          std::to_string(damaged.id) + ".ogg: "));
    EXPECT_EQ(MySongs::OpenSong(gone.id), nullptr);
    EXPECT_TRUE(log.Heard("MySongs: cannot open " + MySongs::SongPath(gone.id)));

    std::filesystem::copy_file(std::string(ZUV_BINARY_DIR) + "/content/songs/song_1.ogg",
                               MySongs::SongPath(gone.id));
    std::shared_ptr<AudioClip> clip = MySongs::OpenSong(gone.id);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "song_" + std::to_string(gone.id) + ".ogg");  // as a song archive names it
    EXPECT_TRUE(clip->Streamed());
}

// The song's gain is read from the index and given to its clip; an index written before songs
// had one plays them as they are, and a gain no song could need is held to the range.
TEST_F(MySongsTest, TheIndexGainReachesTheClipAndOldIndexesReadNone) {
    std::filesystem::create_directories(MySongs::Folder());
    std::filesystem::copy_file(std::string(ZUV_BINARY_DIR) + "/content/songs/song_1.ogg",
                               MySongs::SongPath(MySongs::kFirstId));
    struct Case {
        const char* gainField;
        float linear;
    } cases[] = {{"", 1.0f}, {R"(, "gain": -6.0206)", 0.5f}, {R"(, "gain": 1e9)", 31.62f}, {R"(, "gain": "loud")", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gainField);
        std::ofstream(MySongs::Folder() + "/index.json")
            << R"({"next": 100002, "songs": [{"id": 100001, "title": "Old", "speed": 900)" << c.gainField << "}]}";
        std::shared_ptr<AudioClip> clip = MySongs::OpenSong(MySongs::kFirstId);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->Gain(), c.linear, 0.01f);
    }
    // A saved song keeps its gain through the index.
    MySong song;
    song.title = "Loud";
    song.speed = 800;
    song.gain = -4.5;
    song.peak = -0.2;
    Result<MySong> saved = MySongs::Save(song, {1}, "{}");
    ASSERT_TRUE(saved.ok());
    std::vector<MySong> read = MySongs::Read();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_NEAR(read[1].gain, -4.5, 1e-6);
    EXPECT_NEAR(read[1].peak, -0.2, 1e-6);
}
