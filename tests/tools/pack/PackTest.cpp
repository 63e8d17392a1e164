// The packer: the same songs always give the same archives and manifest, and a song the game could
// not play is never published.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/io/Archive.h"
#include "platform/io/Files.h"
#include "platform/io/Sha256.h"
#include "startup/SongArchives.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The build's own output: the manifest, the archives in server/ and the songs in songs/. The tests
// compare against it, so they only read here and copy anything they change into a TempDir.
const std::string kBuilt = std::string(ZUV_BINARY_DIR) + "/content";

// Runs the built tool through the shell and gives its exit code. The shell splits args on spaces,
// so no path in it may contain one; only the log path is quoted. Both output streams go to the
// log, which each run overwrites.
int Pack(const std::string& args, const std::string& log) {
    std::string command = std::string(ZUV_BINARY_DIR) + "/pack " + args + " >'" + log + "' 2>&1";
    int status = std::system(command.c_str());
    // system() gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512. A
    // run that did not exit normally becomes -1, which matches no exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Pack, TheSameSongsGiveTheSameBytes) {
    zuv::test::TempDir dir;
    const std::string built = std::string(ZUV_BINARY_DIR) + "/content";
    // The output is in the log, not on the console, so a failing run prints the log with the
    // assertion.
    ASSERT_EQ(Pack("--catalogue " + std::string(ZUV_SOURCE_DIR) + "/content/Level.json --songs-dir " + built +
                       "/songs --out-dir " + dir.File("server") + " --manifest " + dir.File("SongArchives.json"),
                   dir.File("log")),
              0)
        << *zuv::Files::ReadText(dir.File("log"));
    // Raw bytes are compared, not parsed entries, so a change in key order or spacing fails too.
    EXPECT_EQ(*zuv::Files::ReadBytes(dir.File("SongArchives.json")), *zuv::Files::ReadBytes(built + "/SongArchives.json"));
    size_t archives = 0;
    for (const auto& entry : fs::directory_iterator(built + "/server")) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(*zuv::Files::ReadBytes(dir.File("server/" + entry.path().filename().string())),
                  *zuv::Files::ReadBytes(entry.path().string()));
        ++archives;
    }
    // The count also keeps the loop above from passing on an empty folder.
    EXPECT_EQ(archives, 11u);  // levels 2 to 12; level 1's song ships with the app
    EXPECT_FALSE(fs::exists(dir.File("server/song_1")));

    // Each archive holds its song as it is, stored.
    auto archive = zuv::Archive::Open(dir.File("server/song_7"));
    ASSERT_TRUE(archive.ok());
    auto clip = archive->ReadEntry("song_7.ogg", 64u << 20);
    ASSERT_TRUE(clip.ok());
    EXPECT_EQ(*clip, *zuv::Files::ReadBytes(built + "/songs/song_7.ogg"));
}

TEST(Pack, ASongThatDoesNotPlayIsRefused) {
    zuv::test::TempDir dir;
    fs::create_directories(dir.File("songs"));
    // The text starts with the four letters that open a real Ogg page, so looking at those alone
    // would let it through.
    ASSERT_TRUE(zuv::Files::WriteText(dir.File("songs/song_13.ogg"), "OggS but not really"));
    EXPECT_NE(Pack("--level 13 --songs-dir " + dir.File("songs") + " --out-dir " + dir.File("server") + " --manifest " +
                       dir.File("SongArchives.json"),
                   dir.File("log")),
              0);
    EXPECT_NE(zuv::Files::ReadText(dir.File("log"))->find("song_13.ogg"), std::string::npos);
    // Neither file existed before the run, so finding one would mean the refused song was
    // published at least in part.
    EXPECT_FALSE(fs::exists(dir.File("SongArchives.json")));
    EXPECT_FALSE(fs::exists(dir.File("server/song_13")));
}

// Publishing one more song adds it to the shipped manifest: the levels published before stay
// playable, and packing one of them again from the same song changes no byte.
TEST(Pack, PublishingOneMoreSongKeepsEveryPublishedLevel) {
    zuv::test::TempDir dir;
    const std::string manifest = dir.File("SongArchives.json");
    std::filesystem::copy_file(kBuilt + "/SongArchives.json", manifest);
    fs::create_directories(dir.File("songs"));
    // The audio of song 3 under a new name gives level 13 a song that really plays.
    fs::copy_file(kBuilt + "/songs/song_3.ogg", dir.File("songs/song_13.ogg"));
    ASSERT_EQ(Pack("--level 13 --songs-dir " + dir.File("songs") + " --out-dir " + dir.File("upload") +
                       " --manifest " + manifest,
                   dir.File("log")),
              0)
        << *zuv::Files::ReadText(dir.File("log"));
    auto shipped = SongArchives::Parse(*zuv::Files::ReadText(kBuilt + "/SongArchives.json"));
    auto published = SongArchives::Parse(*zuv::Files::ReadText(manifest));
    ASSERT_TRUE(shipped.ok() && published.ok());
    // The 11 shipped levels and the new one.
    EXPECT_EQ(published->Count(), 12u);
    for (int id = 2; id <= 12; ++id) {
        SCOPED_TRACE(id);
        // An assertion, since the next lines dereference what Find returns.
        ASSERT_NE(published->Find(id), nullptr);
        EXPECT_EQ(published->Find(id)->size, shipped->Find(id)->size);
        EXPECT_EQ(published->Find(id)->sha256, shipped->Find(id)->sha256);
    }
    // The manifest describes the archive a player downloads, so the digest is taken of the packed
    // file and not of the .ogg inside it.
    auto digest = zuv::Sha256::OfFile(dir.File("upload/song_13"));
    ASSERT_TRUE(digest.ok() && published->Find(13));
    EXPECT_EQ(published->Find(13)->size, digest->size);
    EXPECT_EQ(published->Find(13)->sha256, digest->hex);
    // Anything else in the folder, such as a temporary file left beside the manifest, fails here.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"SongArchives.json", "log", "songs", "upload"}));

    // The manifest now lists level 13, so the shipped one is put back first; otherwise the byte
    // comparison below could not hold. Without overwrite_existing, copy_file reports an error when
    // the target exists.
    std::filesystem::copy_file(kBuilt + "/SongArchives.json", manifest, fs::copy_options::overwrite_existing);
    ASSERT_EQ(Pack("--level 7 --songs-dir " + kBuilt + "/songs --out-dir " + dir.File("upload") + " --manifest " +
                       manifest,
                   dir.File("log")),
              0)
        << *zuv::Files::ReadText(dir.File("log"));
    EXPECT_EQ(*zuv::Files::ReadBytes(manifest), *zuv::Files::ReadBytes(kBuilt + "/SongArchives.json"));
}

// A manifest that is not one stops pack before it packs anything: nothing changes, and it says why.
TEST(Pack, AManifestThatIsNotOneIsLeftAsItIs) {
    zuv::test::TempDir dir;
    const std::string manifest = dir.File("SongArchives.json");
    // Well-formed JSON whose one entry has a size but no sha256, so it has to be refused for its
    // content and not its syntax.
    const std::string broken = "{\"2\": {\"size\": 1637288}}";
    ASSERT_TRUE(zuv::Files::WriteText(manifest, broken));
    // Level 3's song is one the build already made, which leaves the manifest as the reason to
    // stop.
    EXPECT_EQ(Pack("--level 3 --songs-dir " + kBuilt + "/songs --out-dir " + dir.File("upload") + " --manifest " +
                       manifest,
                   dir.File("log")),
              2);
    const std::string log = *zuv::Files::ReadText(dir.File("log"));
    EXPECT_NE(log.find(manifest + " is not a song manifest"), std::string::npos) << log;
    EXPECT_NE(log.find("left as it is"), std::string::npos) << log;
    EXPECT_EQ(*zuv::Files::ReadText(manifest), broken);
    EXPECT_FALSE(fs::exists(dir.File("upload/song_3")));
}

}  // namespace
