/*
 * Writes archives to a temporary directory, reads them back and checks that bad input ends in an
 * error value. The fixture makes one stored and one compressed archive holding the same song
 * bytes, and tests reopen, cut or alter those files. Opening looks at the archive's directory,
 * while damage to an entry's data shows up when that entry is read. The last test works in a
 * forked child with limited address space to show how much memory a read asks for.
 */
#include "platform/io/Archive.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

#include "platform/io/Files.h"
#include "support/TestSupport.h"

namespace {

using zuv::Archive;
using zuv::test::TempDir;

// The fixed seed makes the bytes the same on each call. Noise like this hardly compresses, so the
// song also takes up most of the compressed archive.
std::vector<uint8_t> SongBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    std::mt19937 random(7);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// Returns an empty string when the part is found, so comparing the result with "" prints the
// actual message on failure.
std::string MustContain(const zuv::Error& error, std::string_view part) {
    return error.message.find(part) == std::string::npos ? "missing '" + std::string(part) + "' in " + error.message
                                                         : "";
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Written without the last argument the entry is stored as it is; the second archive
        // passes true and is compressed.
        ASSERT_TRUE(Archive::Write(dir.File("song_3"), {{"song_3.ogg", song}}));
        ASSERT_TRUE(Archive::Write(dir.File("packed"), {{"song_3.ogg", song}, {"notes.txt", {'h', 'i'}}}, true));
    }

    TempDir dir;
    std::vector<uint8_t> song = SongBytes(300 * 1024);
};

TEST_F(ArchiveTest, ReadsANamedEntryStoredOrCompressed) {
    for (const char* name : {"song_3", "packed"}) {
        auto archive = Archive::Open(dir.File(name));
        ASSERT_TRUE(archive) << archive.error().message;
        auto entry = archive->ReadEntry("song_3.ogg", song.size());  // a limit equal to the size is enough
        ASSERT_TRUE(entry) << entry.error().message;
        EXPECT_EQ(*entry, song);
        archive->Close();
        // Reading after Close is an error result, not a crash.
        EXPECT_FALSE(archive->ReadEntry("song_3.ogg", song.size()));
    }
    auto packed = Archive::Open(dir.File("packed"));
    EXPECT_EQ(*packed->ReadEntry("notes.txt", 10), (std::vector<uint8_t>{'h', 'i'}));
}

TEST_F(ArchiveTest, MissingEntryAndEntryOverTheLimitAreErrors) {
    auto archive = Archive::Open(dir.File("song_3"));
    ASSERT_TRUE(archive);
    auto missing = archive->ReadEntry("song_4.ogg", 1 << 20);
    ASSERT_FALSE(missing);
    EXPECT_EQ(MustContain(missing.error(), "song_4.ogg"), "");
    EXPECT_FALSE(archive->ReadEntry("SONG_3.OGG", 1 << 20));  // names are exact
    // One byte under the entry's size is already too small a limit, which with the test above
    // fixes the boundary exactly.
    auto big = archive->ReadEntry("song_3.ogg", song.size() - 1);
    ASSERT_FALSE(big);
    EXPECT_EQ(MustContain(big.error(), "over the limit"), "");
    EXPECT_TRUE(archive->ReadEntry("song_3.ogg", song.size()));  // the archive is still usable
}

TEST_F(ArchiveTest, FilesThatAreNotWholeArchivesFailToOpen) {
    auto bytes = *zuv::Files::ReadBytes(dir.File("song_3"));
    // Each name serves as the file name and as the text the error has to mention. Cutting 10 bytes
    // off the tail breaks the 22-byte record that ends a zip file, while the song data stays
    // complete.
    const struct {
        const char* name;
        std::vector<uint8_t> content;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2))},
        {"cut-tail", std::vector<uint8_t>(bytes.begin(), bytes.end() - 10)},
        {"html", {'<', 'h', 't', 'm', 'l', '>', '4', '0', '4'}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(zuv::Files::WriteBytes(dir.File(c.name), c.content));
        auto archive = Archive::Open(dir.File(c.name));
        EXPECT_FALSE(archive) << c.name;
        if (!archive) {
            EXPECT_EQ(MustContain(archive.error(), c.name), "");
        }
    }
    EXPECT_FALSE(Archive::Open(dir.File("absent")));
}

// A flipped byte inside the song's data keeps the zip's directory whole: the checksum catches it.
TEST_F(ArchiveTest, DamagedEntryDataIsAnError) {
    for (const char* name : {"song_3", "packed"}) {
        auto bytes = *zuv::Files::ReadBytes(dir.File(name));
        // A third of the way in lies within the song's data, far from the directory at the end.
        // XOR with a nonzero value is sure to change the byte.
        bytes[bytes.size() / 3] ^= 0x5a;
        ASSERT_TRUE(zuv::Files::WriteBytes(dir.File(name), bytes));
        auto archive = Archive::Open(dir.File(name));
        // Opening still succeeds, since the entry's checksum is not tested until the entry is
        // read.
        ASSERT_TRUE(archive) << archive.error().message;
        auto entry = archive->ReadEntry("song_3.ogg", 1 << 20);
        ASSERT_FALSE(entry) << name;
        EXPECT_EQ(MustContain(entry.error(), "damaged"), "");
    }
}

TEST_F(ArchiveTest, MovesKeepOneOwner) {
    auto opened = Archive::Open(dir.File("song_3"));
    ASSERT_TRUE(opened);
    Archive first = std::move(*opened);
    Archive second = std::move(first);
    // Reading from a moved-from archive is on purpose here: it has to fail as a closed one does.
    EXPECT_FALSE(first.ReadEntry("song_3.ogg", 1 << 20));
    EXPECT_TRUE(second.ReadEntry("song_3.ogg", 1 << 20));
    // Moving into an emptied archive makes it usable again.
    first = std::move(second);
    EXPECT_TRUE(first.ReadEntry("song_3.ogg", 1 << 20));
}

}  // namespace

namespace {

// Sets the uncompressed size of the archive's only entry, in its local header and in the central
// directory, leaving the data as it is.
void DeclareSize(const std::string& path, uint32_t size) {
    // Opening for both reading and writing keeps the content, where writing alone would empty the
    // file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // Reading through the buffer iterators does not set the stream's end or fail flags, so the
    // same stream can seek and write afterwards.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Zip numbers are little-endian: 60 MB is 0x03C00000 and goes out as 00 00 C0 03.
    auto put = [&file, size](size_t at) {
        file.seekp(static_cast<std::streamoff>(at));
        for (int i = 0; i < 4; ++i) file.put(static_cast<char>((size >> (8 * i)) & 0xff));
    };
    put(22);  // local file header: uncompressed size
    size_t central = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    // In a central directory record the uncompressed size sits 24 bytes after the signature.
    put(central + 24);
}

// A small archive that claims a huge entry: the reader must not set aside what the header claims,
// only what arrives. In a child with 40 MB of address space to spare, a 60 MB buffer cannot be made.
TEST(ArchiveLimits, AnEntryThatClaimsMoreThanItHoldsCostsOnlyWhatItHolds) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve address space of their own";
#endif
    TempDir dir;
    std::string path = dir.File("song_5");
    ASSERT_TRUE(Archive::Write(path, {{"song_5.ogg", std::vector<uint8_t>(100 * 1024, 'a')}}, true));
    DeclareSize(path, 60u * 1024 * 1024);
    // The address space limit applies to a whole process, so it is set in a child and the test
    // runner keeps its own.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto archive = Archive::Open(path);
        // The child reports by exit code: 2 if the archive did not open, 1 if the entry was read
        // as whole, 0 if the read was refused. _exit skips the destructors and exit handlers
        // inherited from the parent.
        if (!archive) ::_exit(2);
        std::ifstream status("/proc/self/status");
        long vmKb = 0;
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmSize:")) vmKb = std::stol(line.substr(7));
        // VmSize is in kB, so the 40 MB are added in kB before the sum is turned into bytes. What
        // the process already uses has to be included, because the limit covers its total address
        // space.
        rlimit limit{static_cast<rlim_t>(vmKb + 40 * 1024) * 1024, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &limit);
        // The limit of 100 MB lies above the claimed 60 MB, so the refusal cannot come from the
        // size limit.
        auto entry = archive->ReadEntry("song_5.ogg", 100u * 1024 * 1024);
        ::_exit(entry ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal, for example after an uncaught allocation failure, has not exited
    // normally and is caught here before its exit code is read.
    ASSERT_TRUE(WIFEXITED(status)) << "the reader died making room for the size the header claims";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an entry shorter than declared was read as whole";
}

}  // namespace
