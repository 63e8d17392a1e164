/*
 * Checks path joining and whole-file reads and writes against real temporary folders. The central
 * rule is that a write either replaces the complete file or leaves the old one untouched, with no
 * temporary file left behind. It is tested from several sides: by listing the folder afterwards,
 * by reading while a second thread writes, and by making a write fail half way in a child process.
 */
#include "platform/io/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "support/TestSupport.h"

namespace {

using zuv::Files;
using zuv::test::TempDir;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Files, JoinPutsOneSeparatorBetweenFolderAndName) {
    // An empty side adds no separator, and a slash already present on either side is not doubled:
    // "/data/" and "song_7" give "/data/song_7".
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
    // The longer version goes first, so that a write which failed to drop the old tail would show
    // up in the text read back.
    ASSERT_TRUE(Files::WriteBytes(path, Bytes("PK\x03\x04 a long first version")));
    ASSERT_TRUE(Files::WriteText(path, "short"));
    EXPECT_TRUE(Files::Exists(path));
    EXPECT_EQ(*Files::ReadText(path), "short");
    // Writing no bytes leaves an existing, empty file; it does not remove it.
    ASSERT_TRUE(Files::WriteBytes(path, {}));
    EXPECT_TRUE(Files::ReadBytes(path)->empty());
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
    // The versions differ in both letter and length, so a mixture and a truncated file both fail
    // the comparison below.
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
    // Guards against a pass in which the writer finished before a single read took place.
    EXPECT_GT(reads, 0);
}

// A full disk (a file-size limit in a child process) fails the write and keeps the old file.
TEST(Files, FullDiskFailsTheWriteAndKeepsTheOldFile) {
    TempDir dir;
    std::string path = dir.File("song_4");
    ASSERT_TRUE(Files::WriteText(path, "old archive"));
    // The size limit applies to a whole process and its hard part cannot be raised again without
    // privileges, so it is set in a child only.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises SIGXFSZ, which ends a process by default. With the signal
        // ignored, the system call returns an error that the write can report.
        Files::IgnoreFileSizeSignal();
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 64 KiB against a limit of 4096 bytes must fail. The exit code is turned round: 0 means
        // the write reported its failure.
        auto status = Files::WriteBytes(path, std::vector<uint8_t>(64 * 1024, 'x'));
        ::_exit(status ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit code, so this must hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success on a full disk";
    EXPECT_EQ(*Files::ReadText(path), "old archive");
    // The partly written data must be gone as well, not merely kept apart from the old file.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"song_4"});
}

TEST(Files, SetDataDirCreatesTheFolder) {
    TempDir dir;
    // Three missing levels are created at once, and the slash at the end is dropped from the
    // stored path.
    Files::SetDataDir(dir.File("a/b/data/"));
    EXPECT_EQ(Files::DataDir(), dir.File("a/b/data"));
    EXPECT_TRUE(std::filesystem::is_directory(Files::DataDir()));
}

}  // namespace
