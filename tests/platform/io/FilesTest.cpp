/*
 * Checks file reading and writing against a real temporary folder, because replacement, links,
 * pipes and size limits show their behaviour only on a real file system. Each test that touches
 * the disk makes its own TempDir, so a listing of it holds just what that test left there. A
 * result is first tested as true or false; a false one carries a message, which the tests search
 * for the path or the reason. Concurrent replacement runs in a second thread, and the failing
 * write in a forked child, so that its lowered limit leaves the test process alone.
 */
#include "platform/io/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "support/TestSupport.h"

namespace {

using zuv::Files;
using zuv::test::TempDir;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Files, JoinPutsOneSeparatorBetweenFolderAndName) {
    const struct {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {
        {"/data", "song_7", "/data/song_7"},   {"/data/", "song_7", "/data/song_7"},
        {"/data", "/song_7", "/data/song_7"},  {"", "song_7", "song_7"},
        {"/data", "", "/data"},                {"a/b", "c/d.json", "a/b/c/d.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(Files::Join(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(Files, WritesReplaceWholeFilesAndLeaveNoTemporaryFiles) {
    TempDir dir;
    std::string path = dir.File("song_7");
    EXPECT_FALSE(Files::Exists(path));
    // The first version is longer than the second, so bytes left over from it would make the text
    // differ from "short".
    ASSERT_TRUE(Files::WriteBytes(path, Bytes("PK\x03\x04 a long first version")));
    ASSERT_TRUE(Files::WriteText(path, "short"));
    EXPECT_TRUE(Files::Exists(path));
    EXPECT_EQ(*Files::ReadText(path), "short");
    // Empty content is a valid write: the file stays in place at length zero, and reading it
    // succeeds with no bytes.
    ASSERT_TRUE(Files::WriteBytes(path, {}));
    EXPECT_TRUE(Files::ReadBytes(path)->empty());
    // Comparing the whole listing catches a leftover file under any name.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"song_7"});
}

TEST(Files, FailuresAreErrorsNamingThePath) {
    TempDir dir;
    std::string missing = dir.File("no/such/folder/Level_3.json");
    auto write = Files::WriteText(missing, "{}");
    ASSERT_FALSE(write);
    EXPECT_NE(write.error().message.find(missing), std::string::npos) << write.error().message;
    auto read = Files::ReadBytes(dir.File("song_9"));
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().message.find("song_9"), std::string::npos) << read.error().message;
    EXPECT_FALSE(Files::ReadText(dir.path));  // a folder is not a file
}

// A reader that opens the file while another thread keeps replacing it sees one whole version.
TEST(Files, ReadersNeverSeeAHalfWrittenFile) {
    TempDir dir;
    std::string path = dir.File("song_2");
    // The versions differ in both length and content, so a cut, padded or mixed read equals
    // neither. The writer starts with b at i = 0, so each write changes the file.
    const std::vector<uint8_t> a(256 * 1024, 'a'), b(128 * 1024, 'b');
    ASSERT_TRUE(Files::WriteBytes(path, a));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 40; ++i) ASSERT_TRUE(Files::WriteBytes(path, i % 2 ? a : b));
        stop = true;
    });
    int reads = 0;
    while (!stop) {
        auto read = Files::ReadBytes(path);
        ASSERT_TRUE(read) << read.error().message;
        ASSERT_TRUE(*read == a || *read == b) << "a mixed file of " << read->size() << " bytes";
        ++reads;
    }
    writer.join();
    EXPECT_GT(reads, 0);
}

// A full disk (a file-size limit in a child process) fails the write and keeps the old file.
TEST(Files, FullDiskFailsTheWriteAndKeepsTheOldFile) {
    TempDir dir;
    std::string path = dir.File("song_4");
    ASSERT_TRUE(Files::WriteText(path, "old archive"));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Growing a file past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. The
        // child has to survive it for the write to return an error, and WIFEXITED below insists on
        // a normal exit.
        Files::IgnoreFileSizeSignal();
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 64 KiB cannot fit under a limit of 4 KiB. Exit code 0 stands for the expected failure,
        // and _exit runs no destructors, so the child leaves the parent's TempDir alone.
        auto status = Files::WriteBytes(path, std::vector<uint8_t>(64 * 1024, 'x'));
        ::_exit(status ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success on a full disk";
    EXPECT_EQ(*Files::ReadText(path), "old archive");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"song_4"});
}

// Whole-file reads take regular files within their cap only: what is no regular file fails at
// once, before anything is read, and a longer file after no more than the cap and a byte.
TEST(Files, WholeFileReadsRefuseWhatIsNotARegularFileWithinItsCap) {
    TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer comes. None does here, so a read
    // that opened it in blocking mode would hang the test.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink(dir.File("fifo"), dir.File("link-to-fifo"));
    std::filesystem::create_symlink("/dev/zero", dir.File("link-to-device"));
    std::filesystem::create_directories(dir.File("folder"));
    // 1000 and 1001 characters sit on either side of the cap used below, which shows that the cap
    // is inclusive.
    ASSERT_TRUE(Files::WriteText(dir.File("at-cap"), std::string(1000, 'x')));
    ASSERT_TRUE(Files::WriteText(dir.File("longer"), std::string(1001, 'x')));
    int fd = ::open(dir.File("huge").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{8} << 30), 0);  // sparse: 8 GiB of nothing on disk
    ::close(fd);
    struct Case {
        const char* name;
        const char* why;  // part of the error; nullptr when the read succeeds
    } cases[] = {
        {"missing", "No such file or directory"},
        {"fifo", "is not a regular file"},
        {"link-to-fifo", "is not a regular file"},
        {"link-to-device", "is not a regular file"},
        {"folder", "is not a regular file"},
        {"at-cap", nullptr},
        {"longer", "is larger than 1000 bytes"},
        {"huge", "is larger than 1000 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        auto text = Files::ReadText(path, 1000);
        auto bytes = Files::ReadBytes(path, 1000);
        if (!c.why) {
            ASSERT_TRUE(text && bytes);
            EXPECT_EQ(text->size(), 1000u);
            EXPECT_EQ(bytes->size(), 1000u);
            continue;
        }
        ASSERT_FALSE(text);
        ASSERT_FALSE(bytes);
        // For the two links, path is the link's own name, so the message has to give the name the
        // caller passed.
        EXPECT_NE(text.error().message.find(path), std::string::npos) << text.error().message;
        EXPECT_NE(text.error().message.find(c.why), std::string::npos) << text.error().message;
        EXPECT_NE(bytes.error().message.find(c.why), std::string::npos) << bytes.error().message;
    }
    // Without a cap of its own, a text file is held to the one for every text the game reads.
    EXPECT_FALSE(Files::ReadText(dir.File("huge")));
    // The size query has no cap: it reports 8 * 2^30 = 8589934592 bytes for the file that the
    // reads refused.
    auto size = Files::RegularSize(dir.File("huge"));
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, uint64_t{8} << 30);
    EXPECT_FALSE(Files::RegularSize(dir.File("link-to-device")));
}

TEST(Files, SetDataDirCreatesTheFolder) {
    TempDir dir;
    // All missing levels are created in one call, and the trailing slash is gone from the stored
    // name.
    Files::SetDataDir(dir.File("a/b/data/"));
    EXPECT_EQ(Files::DataDir(), dir.File("a/b/data"));
    EXPECT_TRUE(std::filesystem::is_directory(Files::DataDir()));
}

}  // namespace
