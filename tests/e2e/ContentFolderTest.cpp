// The real binary finds its songs as an installed copy does: through the operator's and the
// player's settings layers, and in the songs package's folder "archives" of its content folder,
// read without a network, checked and cached as downloads are.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

using e2e::GameRun;

// GoogleTest makes a new fixture for each test, so the tests share no cache or settings, while the
// runs inside one test share both through `scratch`.
class ContentFolderTest : public ::testing::Test {
protected:
    // The data folder must exist before DataSongs lists it. The two settings folders start empty,
    // so neither layer says anything until a test writes a file there.
    void SetUp() override {
        fs::create_directories(Path("data"));
        fs::create_directories(Path("config/user"));
        fs::create_directories(Path("config/system"));
    }

    std::string Path(const std::string& name) const { return scratch.File(name); }

    // The content as the package lays it out (the committed part and the generated part merged),
    // with the packed archives in archives/ as the songs package puts them.
    std::string InstalledContent() {
        const std::string dir = Path("share/zuvstepper");
        const fs::path source = std::string(ZUV_SOURCE_DIR_FOR_TESTS) + "/content";
        const fs::path built = std::string(ZUV_BINARY_DIR) + "/content";
        // copy_file does not create parent folders, so the target and its songs folder have to
        // come first.
        fs::create_directories(dir + "/songs");
        for (const char* file : {"Level.json", "settings.json"})
            fs::copy_file(source / file, dir + "/" + file);
        for (const char* folder : {"art", "sfx"})
            fs::copy(source / folder, dir + "/" + folder, fs::copy_options::recursive);
        // "sfx" comes from both trees. The second copy lands in a folder that already exists, and
        // without overwrite_existing a file of the same name would make it throw; the generated
        // file wins.
        for (const char* folder : {"LevelData", "sfx", "fonts"})
            fs::copy(built / folder, dir + "/" + folder,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(built / "SongArchives.json", dir + "/SongArchives.json");
        // Only song 1 lies unpacked in the content. The tests play levels 3 and 4, whose songs
        // this folder has only as archives.
        fs::copy_file(built / "songs/song_1.ogg", dir + "/songs/song_1.ogg");
        fs::copy(built / "server", dir + "/archives", fs::copy_options::recursive);
        return dir;
    }

    // zuvstepper [before] play-map --level N --autoplay --headless, with the given settings folders.
    GameRun PlayLevel(int level, const std::string& before = "") {
        const std::string trace = Path("trace.jsonl");
        // Runs in one test write to the same trace path; removing the old file keeps the events of
        // an earlier run from being read as this one's.
        fs::remove(trace);
        // The two variables point the binary at the test's settings folders instead of those of
        // the machine. Single quotes keep paths with spaces whole, and `before` stands ahead of
        // the subcommand. The data folder stays the same between calls, which lets a second run
        // find the cache of the first.
        std::string cmd = "XDG_CONFIG_HOME='" + Path("config/user") + "' ZUV_SYSTEM_CONFIG_DIR='" +
                          Path("config/system") + "' '" + ZUV_BINARY_DIR + "/zuvstepper' " + before +
                          " play-map --level " + std::to_string(level) +
                          " --autoplay --headless --data-dir '" + Path("data") + "' --trace '" + trace + "'";
        return e2e::RunCommand(cmd, Path("out.txt"), trace);
    }

    std::vector<std::string> DataSongs() const {
        std::vector<std::string> songs;
        for (const auto& entry : fs::directory_iterator(Path("data")))
            if (entry.path().filename().string().rfind("song_", 0) == 0)
                songs.push_back(entry.path().filename());
        return songs;
    }

    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    zuv::test::TempDir scratch;
};

TEST_F(ContentFolderTest, TheSongsPackageIsPlayedWithoutANetworkThenComesFromTheCache) {
    const std::string content = InstalledContent();
    GameRun first = PlayLevel(3, "--content-dir '" + content + "'");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    auto downloads = first.Events("download");
    // At least a start and a done event are needed; others may come between them, so only the
    // first and the last are checked.
    ASSERT_GE(downloads.size(), 2u) << first.output;
    EXPECT_EQ(downloads.front()["state"], "start");
    EXPECT_EQ(downloads.front()["url"], "file://" + content + "/archives/song_3");
    EXPECT_EQ(downloads.back()["state"], "done");
    EXPECT_EQ(DataSongs(), std::vector<std::string>{"song_3"});
    // The cache holds the archive byte for byte as it was delivered, still packed.
    EXPECT_EQ(Bytes(Path("data/song_3")), Bytes(content + "/archives/song_3"));

    GameRun second = PlayLevel(3, "--content-dir '" + content + "'");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // A single "hit" and no "start" shows that the second run fetched nothing, although the
    // archive is still in the package.
    ASSERT_EQ(second.Events("download").size(), 1u);
    EXPECT_EQ(second.Events("download")[0]["state"], "hit");
}

TEST_F(ContentFolderTest, ADamagedArchiveInThePackageIsRefusedAndNothingIsCached) {
    const std::string content = InstalledContent();
    const std::string archive = content + "/archives/song_4";
    std::string bytes = Bytes(archive);
    // One flipped bit in the middle leaves the length unchanged, so a check of the size alone
    // would not notice it. Only the test's own copy of the archive is damaged.
    bytes[bytes.size() / 2] ^= 0x01;
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;

    GameRun run = PlayLevel(4, "--content-dir '" + content + "'");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("does not match its SHA-256 in the manifest"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("could not be delivered"), std::string::npos) << run.output;
    ASSERT_FALSE(run.Events("download").empty());
    EXPECT_EQ(run.Events("download").back()["state"], "error");
    EXPECT_TRUE(DataSongs().empty()) << "no cache file and no temporary file";
}

// The player's layer wins over the operator's; a broken one is told and the operator's still applies.
TEST_F(ContentFolderTest, ThePlayersSettingsOverTheOperatorsChooseWhereSongsComeFrom) {
    // The space in the folder's name is deliberate: the URL has to spell it %20, and the game has
    // to turn it back to find the file.
    const std::string songs = Path("my songs");
    fs::create_directories(songs);
    fs::copy_file(std::string(ZUV_BINARY_DIR) + "/content/server/song_3", songs + "/song_3");
    // The setting is a prefix to which the level's number is added: ".../song_" becomes
    // ".../song_3".
    const std::string userUrl = "file://" + scratch.path + "/my%20songs/song_";
    const std::string operatorUrl =
        "http://127.0.0.1:9/operator/song_";  // nothing listens on the discard port
    fs::create_directories(Path("config/user/zuvstepper"));
    fs::create_directories(Path("config/system"));
    // The operator's file lies directly in its folder, the player's in a zuvstepper folder below
    // the XDG one.
    std::ofstream(Path("config/system/settings.json")) << R"({"contentUrl":")" << operatorUrl << R"("})";
    std::ofstream(Path("config/user/zuvstepper/settings.json")) << R"({"contentUrl":")" << userUrl << R"("})";

    GameRun played = PlayLevel(3);
    ASSERT_EQ(played.exitCode, 0) << played.output;
    ASSERT_FALSE(played.Events("download").empty());
    EXPECT_EQ(played.Events("download").front()["url"], userUrl + "3");
    EXPECT_EQ(played.Events("download").back()["state"], "done");

    // Without this the second run would find song 3 in the cache and never show which address it
    // would have used.
    fs::remove(Path("data/song_3"));
    // The text stops after the colon, so the file exists but is not valid JSON.
    std::ofstream(Path("config/user/zuvstepper/settings.json"), std::ios::trunc) << R"({"contentUrl":)";
    GameRun fallen = PlayLevel(3);
    EXPECT_NE(fallen.exitCode, 0);
    EXPECT_NE(fallen.output.find(Path("config/user/zuvstepper/settings.json") + " is not JSON"),
              std::string::npos)
        << fallen.output;
    ASSERT_FALSE(fallen.Events("download").empty());
    // Nothing can be delivered from the operator's address, so the run fails; the address in the
    // trace is what proves that the operator's layer still applied.
    EXPECT_EQ(fallen.Events("download").front()["url"], operatorUrl + "3");
    EXPECT_EQ(fallen.Events("download").back()["state"], "error");
    EXPECT_TRUE(DataSongs().empty());
}

}  // namespace
