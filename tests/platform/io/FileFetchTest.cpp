// A file of this machine copied on a worker as a download is: the whole file, or a failure that
// says why and leaves no file behind; nothing but a regular file is read, and never past its cap.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/io/FileFetch.h"
#include "platform/io/FileUrl.h"
#include "platform/io/Files.h"
#include "support/TestSupport.h"

namespace zuv::test {
namespace {

bool WaitForDone(const Transfer& transfer) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!transfer.IsDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return transfer.IsDone();
}

std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    return bytes;
}

// A file that reads as `size` zero bytes and takes no room: a copy that went on past its cap would
// take seconds and gigabytes.
void MakeSparse(const std::string& path, off_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

TEST(FileFetch, AFileUpToItsCapArrivesWholeAndFlushed) {
    TempDir dir;
    for (size_t size : {size_t{0}, size_t{1}, size_t{64 * 1024}, size_t{300 * 1000 + 7}}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> bytes = Bytes(size);
        ASSERT_TRUE(Files::WriteBytes(dir.File("song_3"), bytes).ok());
        // The cap is the expected size: a file of exactly that size is taken.
        auto fetch = FileFetch::Start(dir.File("song_3"), dir.File("song_3.download"), size ? size : 1);
        ASSERT_TRUE(WaitForDone(*fetch));
        EXPECT_FALSE(fetch->IsFailed()) << fetch->ErrorText();
        EXPECT_EQ(fetch->BodySize(), size);
        EXPECT_EQ(fetch->Progress(), 1.0f);
        EXPECT_EQ(*Files::ReadBytes(dir.File("song_3.download")), bytes);
    }
}

TEST(FileFetch, WhatIsNotARegularFileWithinItsCapFailsSayingWhyAndLeavesNoFile) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
    std::filesystem::create_directories(dir.File("folder"));
    std::filesystem::create_symlink(dir.File("fifo"), dir.File("link-to-fifo"));
    std::filesystem::create_symlink("/dev/zero", dir.File("link-to-device"));
    std::filesystem::create_symlink(dir.File("gone"), dir.File("dangling"));
    ASSERT_TRUE(Files::WriteBytes(dir.File("longer"), Bytes(1001)).ok());
    MakeSparse(dir.File("huge"), off_t{8} << 30);
    struct Case {
        const char* name;
        const char* why;
        uint64_t bodySize;  // bytes taken before the failure
    };
    const Case cases[] = {
        {"missing", "does not exist", 0},
        {"dangling", "does not exist", 0},
        {"fifo", "is not a regular file", 0},
        {"link-to-fifo", "is not a regular file", 0},
        {"link-to-device", "is not a regular file", 0},
        {"folder", "is not a regular file", 0},
        {"longer", "is larger than the 1000 bytes expected", 1001},
        {"huge", "is larger than the 1000 bytes expected", 1001},  // read no further than the cap and a byte
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = dir.File(std::string(c.name) + ".download");
        auto fetch = FileFetch::Start(dir.File(c.name), body, 1000);
        ASSERT_TRUE(WaitForDone(*fetch));
        EXPECT_TRUE(fetch->IsFailed());
        EXPECT_NE(fetch->ErrorText().find(c.why), std::string::npos) << fetch->ErrorText();
        EXPECT_NE(fetch->ErrorText().find(dir.File(c.name)), std::string::npos) << "names the file";
        EXPECT_EQ(fetch->BodySize(), c.bodySize);
        EXPECT_FALSE(Files::Exists(body));
    }
}

TEST(FileFetch, ReleaseCancelsARunningCopyAndRemovesItsFile) {
    TempDir dir;
    MakeSparse(dir.File("song_9"), off_t{1} << 30);
    const auto started = std::chrono::steady_clock::now();
    {
        auto fetch = FileFetch::Start(dir.File("song_9"), dir.File("song_9.download"), uint64_t{1} << 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(fetch->IsDone()) << "a gigabyte copied in 20 ms";
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_FALSE(Files::Exists(dir.File("song_9.download")));
}

TEST(FileFetch, ATransferOfAFileAddressReadsThatFile) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("my songs"));
    const std::vector<uint8_t> bytes = Bytes(5000);
    ASSERT_TRUE(Files::WriteBytes(dir.File("my songs/song_4"), bytes).ok());
    const std::string url = FileUrl::FromPath(dir.File("my songs/song_")) + "4";
    ASSERT_EQ(Transfer::RefusedUrl(url), "");
    auto transfer = Transfer::Start(url, {"", dir.File("song_4.download"), bytes.size()});
    ASSERT_TRUE(WaitForDone(*transfer));
    EXPECT_FALSE(transfer->IsFailed()) << transfer->ErrorText();
    EXPECT_EQ(*Files::ReadBytes(dir.File("song_4.download")), bytes);

    // The cap is the expected size, not a web limit.
    LogCapture log;
    auto shortCap = Transfer::Start(url, {"", dir.File("song_4.download"), 4999});
    ASSERT_TRUE(WaitForDone(*shortCap));
    EXPECT_TRUE(shortCap->IsFailed());
    EXPECT_FALSE(Files::Exists(dir.File("song_4.download")));
}

}  // namespace
}  // namespace zuv::test
