// The manifest and the checks an archive passes before its song plays.
#include "startup/SongArchives.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/io/Archive.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "platform/io/Sha256.h"
#include "support/TestSupport.h"

namespace {

using zuv::ArchiveEntry;

// Reads the real clip from the build's content folder, so the archives made from it hold a song
// that can play.
std::vector<uint8_t> Song(int id) {
    return *zuv::Files::ReadBytes(std::string(ZUV_BINARY_DIR) + "/content/songs/song_" + std::to_string(id) + ".ogg");
}

// Takes size and digest from the file as it is now, so call it only once the archive is written; a
// later write to the same path makes the entry stale.
std::string ManifestFor(int id, const std::string& path) {
    auto digest = zuv::Sha256::OfFile(path);
    return "{\"" + std::to_string(id) + "\": {\"size\": " + std::to_string(digest->size) + ", \"sha256\": \"" +
           digest->hex + "\"}}";
}

TEST(SongArchives, TheShippedManifestNamesEveryLevelAfterTheFirst) {
    zuv::Resources::SetContentRoots({std::string(ZUV_BINARY_DIR) + "/content", std::string(ZUV_SOURCE_DIR) + "/content"});
    SongArchives manifest = SongArchives::Load();
    // Level 1 has no entry, and Find answers an id without one with null.
    EXPECT_EQ(manifest.Find(1), nullptr);
    for (int id = 2; id <= 12; ++id) {
        const SongArchives::Expected* expected = manifest.Find(id);
        ASSERT_NE(expected, nullptr) << id;
        // The expected values are worked out afresh from the archives in the build's server
        // folder, so repacking a song without updating the manifest fails here.
        auto digest = zuv::Sha256::OfFile(std::string(ZUV_BINARY_DIR) + "/content/server/song_" + std::to_string(id));
        ASSERT_TRUE(digest.ok());
        EXPECT_EQ(expected->size, digest->size);
        EXPECT_EQ(expected->sha256, digest->hex);
    }
}

TEST(SongArchives, ABrokenManifestIsRefused) {
    // A well-formed digest put in place of the SHA marker, which leaves the id or the size as the
    // only fault in those rows.
    const std::string sha(64, 'a');
    const char* bad[] = {
        "",
        "[]",
        "{\"x\": {\"size\": 1, \"sha256\": \"" "aaaa" "\"}}",
        "{\"1\": {\"size\": 1, \"sha256\": \"SHA\"}}",
        "{\"02\": {\"size\": 1, \"sha256\": \"SHA\"}}",
        "{\"2\": {\"size\": 0, \"sha256\": \"SHA\"}}",
        "{\"2\": {\"size\": -5, \"sha256\": \"SHA\"}}",
        "{\"2\": {\"size\": 1, \"sha256\": \"abc\"}}",
        "{\"2\": {\"size\": 1}}",
        "{\"2\": 7}",
    };
    for (std::string text : bad) {
        // The search is case-sensitive, so the key "sha256" is left alone; rows without the marker
        // are parsed as they stand.
        if (auto at = text.find("SHA"); at != std::string::npos) text.replace(at, 3, sha);
        EXPECT_FALSE(SongArchives::Parse(text).ok()) << text;
    }
    // The same shape with nothing wrong is accepted, which shows that the rows above fail for
    // their faults and not for their layout.
    auto good = SongArchives::Parse("{\"2\": {\"size\": 10, \"sha256\": \"" + sha + "\"}}");
    ASSERT_TRUE(good.ok());
    ASSERT_NE(good->Find(2), nullptr);
    EXPECT_EQ(good->Find(2)->size, 10u);
}

// Each archive below matches its manifest entry, so the checks after the hash are what refuse it.
TEST(SongArchives, AnArchiveMatchingItsHashMustStillHoldAPlayableClip) {
    zuv::test::TempDir dir;
    std::vector<uint8_t> song = Song(2);
    std::vector<uint8_t> damaged = song;
    // Flips one bit in each of 32 bytes at the middle. The length and the beginning stay intact,
    // so a look at the clip's opening alone would not notice.
    for (size_t i = song.size() / 2; i < song.size() / 2 + 32; ++i) damaged[i] ^= 0x40;
    std::vector<uint8_t> truncated(song.begin(), song.begin() + static_cast<long>(song.size() / 2));
    struct Case {
        const char* what;
        std::vector<ArchiveEntry> entries;  // empty: the file is not a zip
        const char* expected;               // part of the error, or nullptr for a good archive
    };
    // Order matters: the loop passes i == 1 to Archive::Write, so the compressed case must stay
    // second.
    const Case cases[] = {
        {"a good archive", {{"song_2.ogg", song}}, nullptr},
        {"a good archive, compressed", {{"song_2.ogg", song}}, nullptr},
        {"not a zip", {}, "cannot open archive"},
        {"the clip under another name", {{"song_3.ogg", song}}, "no entry song_2.ogg"},
        {"a damaged clip", {{"song_2.ogg", damaged}}, "song_2.ogg"},
        {"a truncated clip", {{"song_2.ogg", truncated}}, "song_2.ogg"},
        {"no Ogg at all", {{"song_2.ogg", {'O', 'g', 'g', 'S'}}}, "song_2.ogg"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("song_2");
        // With no entries to pack, plain text is written instead, like a web page saved in place
        // of the download.
        if (c.entries.empty())
            ASSERT_TRUE(zuv::Files::WriteText(path, "<html>sign in to the hotel wifi</html>"));
        else
            ASSERT_TRUE(zuv::Archive::Write(path, c.entries, i == 1));
        // Every case reuses one path, so the manifest is made anew after each write; otherwise the
        // size or hash check would refuse the file before the check under test.
        auto manifest = SongArchives::Parse(ManifestFor(2, path));
        ASSERT_TRUE(manifest.ok());
        auto clip = manifest->OpenSong(path, 2);
        if (!c.expected) {
            ASSERT_TRUE(clip.ok()) << clip.error().message;
            EXPECT_EQ((*clip)->Name(), "song_2.ogg");
            EXPECT_TRUE((*clip)->Streamed());
        } else {
            ASSERT_FALSE(clip.ok());
            EXPECT_NE(clip.error().message.find(c.expected), std::string::npos) << clip.error().message;
        }
    }
}

TEST(SongArchives, SizeAndHashAreCheckedBeforeTheArchiveIsOpened) {
    zuv::test::TempDir dir;
    const std::string path = dir.File("song_2");
    ASSERT_TRUE(zuv::Archive::Write(path, {{"song_2.ogg", Song(2)}}));
    auto digest = zuv::Sha256::OfFile(path);
    // Has the length of a digest, so the manifest parses and the mismatch shows up only in
    // OpenSong.
    const std::string other(64, '0');
    // The digest is right and the size one byte too large, so only the size check can refuse this
    // archive.
    auto wrongSize = SongArchives::Parse("{\"2\": {\"size\": " + std::to_string(digest->size + 1) +
                                         ", \"sha256\": \"" + digest->hex + "\"}}");
    auto wrongHash = SongArchives::Parse("{\"2\": {\"size\": " + std::to_string(digest->size) + ", \"sha256\": \"" +
                                         other + "\"}}");
    EXPECT_NE(wrongSize->OpenSong(path, 2).error().message.find("bytes where the manifest says"), std::string::npos);
    EXPECT_NE(wrongHash->OpenSong(path, 2).error().message.find("SHA-256"), std::string::npos);
    // Id 3 has no entry in this manifest, so the refusal is about the manifest and not the file.
    EXPECT_NE(wrongHash->OpenSong(path, 3).error().message.find("not in the song manifest"), std::string::npos);
}

// What lies where a cached archive should be is checked without reading it: a FIFO, a link to a
// device or a folder fails at once, a file of the wrong size (here 64 GiB, sparse) before one byte
// of it is hashed.
TEST(SongArchives, WhatIsNotAnArchiveOfTheRightSizeIsNotRead) {
    zuv::test::TempDir dir;
    ASSERT_TRUE(zuv::Archive::Write(dir.File("good"), {{"song_2.ogg", Song(2)}}));
    // One entry for level 2 serves every case below, so only what lies at the path differs.
    auto manifest = SongArchives::Parse(ManifestFor(2, dir.File("good")));
    ASSERT_TRUE(manifest.ok());
    // Opening a FIFO to read normally blocks until a writer comes, and none does here: a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
    // /dev/zero never reaches an end, so hashing through this link would not finish.
    std::filesystem::create_symlink("/dev/zero", dir.File("link-to-device"));
    std::filesystem::create_directories(dir.File("folder"));
    int fd = ::open(dir.File("huge").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Sets the length without writing data. The cast makes the shift happen in off_t, as 64 << 30
    // overflows an int; the result is the 68719476736 expected below.
    ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
    ::close(fd);
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"fifo", "is not a regular file"},
        {"link-to-device", "is not a regular file"},
        {"folder", "is not a regular file"},
        {"huge", "is 68719476736 bytes where the manifest says"},
    };
    for (const auto& c : cases) {
        auto clip = manifest->OpenSong(dir.File(c.name), 2);
        ASSERT_FALSE(clip.ok()) << c.name;
        EXPECT_NE(clip.error().message.find(c.why), std::string::npos) << clip.error().message;
    }
    // The sound archive still opens with the same manifest, so the refusals above come from the
    // files.
    EXPECT_TRUE(manifest->OpenSong(dir.File("good"), 2).ok());
}

}  // namespace
