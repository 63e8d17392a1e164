// The packer: the same songs always give the same archives and manifest, and a song the game could
// not play is never published.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/io/Archive.h"
#include "platform/io/Files.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs the built packer through the shell with both output streams in the log. The result is its
// exit code, or -1 when the shell did not exit normally, so a killed run cannot pass for 0. The
// arguments are pasted unquoted, so the shell splits them at spaces.
int Pack(const std::string& args, const std::string& log) {
    std::string command = std::string(ZUV_BINARY_DIR) + "/pack " + args + " >'" + log + "' 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Pack, TheSameSongsGiveTheSameBytes) {
    zuv::test::TempDir dir;
    const std::string built = std::string(ZUV_BINARY_DIR) + "/content";
    ASSERT_EQ(Pack("--catalogue " + std::string(ZUV_SOURCE_DIR) + "/content/Level.json --songs-dir " + built +
                       "/songs --out-dir " + dir.File("server") + " --manifest " + dir.File("SongArchives.json"),
                   dir.File("log")),
              0)
        << *zuv::Files::ReadText(dir.File("log"));
    EXPECT_EQ(*zuv::Files::ReadBytes(dir.File("SongArchives.json")), *zuv::Files::ReadBytes(built + "/SongArchives.json"));
    size_t archives = 0;
    // The walk goes over the build's own archives; an empty directory would compare nothing and
    // pass, which the count after the loop rules out.
    for (const auto& entry : fs::directory_iterator(built + "/server")) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(*zuv::Files::ReadBytes(dir.File("server/" + entry.path().filename().string())),
                  *zuv::Files::ReadBytes(entry.path().string()));
        ++archives;
    }
    EXPECT_EQ(archives, 11u);  // levels 2 to 12; level 1's song ships with the app
    EXPECT_FALSE(fs::exists(dir.File("server/song_1")));

    // Each archive holds its song as it is, stored.
    auto archive = zuv::Archive::Open(dir.File("server/song_7"));
    ASSERT_TRUE(archive.ok());
    // 64u << 20 is 67108864 bytes, 64 MiB.
    auto clip = archive->ReadEntry("song_7.ogg", 64u << 20);
    ASSERT_TRUE(clip.ok());
    EXPECT_EQ(*clip, *zuv::Files::ReadBytes(built + "/songs/song_7.ogg"));
}

TEST(Pack, ASongThatDoesNotPlayIsRefused) {
    zuv::test::TempDir dir;
    fs::create_directories(dir.File("songs"));
    // The text begins with OggS, the mark that opens an Ogg page, so looking at the first four
    // bytes is not enough to refuse it.
    ASSERT_TRUE(zuv::Files::WriteText(dir.File("songs/song_13.ogg"), "OggS but not really"));
    // Any nonzero result passes here, even the -1 of a killed run, so the log must also name the
    // song.
    EXPECT_NE(Pack("--level 13 --songs-dir " + dir.File("songs") + " --out-dir " + dir.File("server") + " --manifest " +
                       dir.File("SongArchives.json"),
                   dir.File("log")),
              0);
    EXPECT_NE(zuv::Files::ReadText(dir.File("log"))->find("song_13.ogg"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.File("SongArchives.json")));
    EXPECT_FALSE(fs::exists(dir.File("server/song_13")));
}

}  // namespace
