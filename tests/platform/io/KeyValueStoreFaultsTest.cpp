// The progress store under the faults a phone sees while a session runs: the disk filling up, the
// data folder turning read-only, the store file replaced or deleted under the game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/io/KeyValueStore.h"
#include "support/TestSupport.h"

namespace {

using zuv::KeyValueStore;
using zuv::test::LogCapture;
using zuv::test::ForkReporting;
using zuv::test::ReportingChild;
using zuv::test::TempDir;

std::string Filler(int i) { return "KEY_FILL_" + std::to_string(i) + std::string(200, 'x'); }

// In a child: the disk fills mid-session, writes (one alone, one run's booking) are refused, the
// session reads back what it earned, space comes back, and the store writes it without a new write.
// The child leaves with _exit, so nothing is written at shutdown: what the parent finds was retried.
[[noreturn]] void FillTheDiskThenFreeIt(const std::string& path, int report) {
    ::signal(SIGXFSZ, SIG_IGN);
    zuv::Log::SetEcho(false);
    auto* store = new KeyValueStore(path);
    int acknowledged = 0;
    char result = 'x';
    auto fail = [&](char code) {
        (void)!::write(report, &code, 1);
        (void)!::write(report, &acknowledged, sizeof acknowledged);
        ::_exit(0);
    };
    if (!store->SetInt("KEY_DIAMOND", 5)) fail('a');
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    rlimit full = limit;
    full.rlim_cur = 96 * 1024;
    if (::setrlimit(RLIMIT_FSIZE, &full) != 0) fail('b');
    int refused = 0;
    for (int i = 1; i <= 2000 && refused == 0; ++i) {
        if (store->SetInt(Filler(i), i)) acknowledged = i;
        else ++refused;
    }
    if (refused == 0) fail('c');
    if (store->SetInt("KEY_DIAMOND", 99)) fail('d');
    if (store->GetInt("KEY_DIAMOND") != 99) fail('e');  // the session keeps what it earned
    bool begun = store->Begin();
    store->SetInt("KEY_LEVEL_STAR_1", 3);
    store->SetInt("KEY_STAR", 3);
    if (!begun || store->Commit()) fail('f');
    store->Rollback();
    if (store->GetInt("KEY_STAR") != 3 || store->GetInt("KEY_LEVEL_STAR_1") != 3) fail('g');
    ::setrlimit(RLIMIT_FSIZE, &limit);  // space is back
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    store->GetInt("KEY_DIAMOND");  // a read a second later retries what was refused
    result = 'o';
    fail(result);
    ::_exit(0);
}

TEST(KeyValueStoreFaults, AFullDiskKeepsWhatTheSessionEarnedAndWritesItWhenSpaceComesBack) {
    TempDir dir;
    std::string path = dir.File("progress.db");
    ReportingChild child = ForkReporting([&path](int report) { FillTheDiskThenFreeIt(path, report); });
    ASSERT_GE(child.pid, 0);
    char result = 0;
    int acknowledged = 0;
    ASSERT_EQ(::read(child.report, &result, 1), 1);
    ASSERT_EQ(::read(child.report, &acknowledged, sizeof acknowledged), static_cast<ssize_t>(sizeof acknowledged));
    ::close(child.report);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the store crashed on a full disk";
    ASSERT_EQ(result, 'o') << "step " << result << " went wrong in the child";

    KeyValueStore store(path);
    EXPECT_TRUE(store.CheckIntegrity());
    EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 99);
    EXPECT_EQ(store.GetInt("KEY_STAR"), 3);
    EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR_1"), 3);
    for (int i = 1; i <= acknowledged; ++i) ASSERT_EQ(store.GetInt(Filler(i)), i) << "acknowledged write lost";
}

TEST(KeyValueStoreFaults, AReadOnlyDataFolderLosesNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: permissions are not enforced, a read-only folder cannot be shown";
    TempDir dir;
    std::string folder = dir.File("data");
    std::string path = folder + "/progress.db";
    {
        KeyValueStore store(path);
        ASSERT_TRUE(store.SetInt("KEY_DIAMOND", 5));
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        store.SetInt("KEY_DIAMOND", 6);  // the open files stay writable; a refusal would be kept and retried
        store.SetInt("KEY_STAR", 2);
        EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 6);
        EXPECT_EQ(store.GetInt("KEY_STAR"), 2);
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    }
    KeyValueStore store(path);
    EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 6);
    EXPECT_EQ(store.GetInt("KEY_STAR"), 2);
}

struct Replacement {
    const char* name;
    bool foreign;    // another store moved over the file; otherwise the file is deleted
    bool byAWrite;   // noticed by the next write; otherwise by a read a second later
};

TEST(KeyValueStoreFaults, AStoreReplacedUnderTheGameIsNotReadAsItsProgress) {
    for (const Replacement& c : {Replacement{"foreign, then a write", true, true},
                                 Replacement{"foreign, then a read", true, false},
                                 Replacement{"deleted, then a write", false, true},
                                 Replacement{"deleted, then a read", false, false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("progress.db");
        LogCapture log;
        {
            KeyValueStore store(path);
            ASSERT_TRUE(store.SetInt("KEY_DIAMOND", 10));
            ASSERT_TRUE(store.SetInt("KEY_STAR", 4));
            if (c.foreign) {
                {
                    KeyValueStore other(dir.File("other.db"));
                    ASSERT_TRUE(other.SetInt("KEY_DIAMOND", 999999));
                    ASSERT_TRUE(other.SetInt("KEY_OTHER", 1));
                }
                std::filesystem::rename(dir.File("other.db"), path);
            } else {
                std::filesystem::remove(path);
            }
            if (c.byAWrite) {
                EXPECT_TRUE(store.SetInt("KEY_DIAMOND", 11));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1100));
                EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 10);
                EXPECT_TRUE(store.SetInt("KEY_DIAMOND", 11));
            }
            EXPECT_EQ(store.GetInt("KEY_STAR"), 4);
            EXPECT_FALSE(store.HasKey("KEY_OTHER"));
            EXPECT_TRUE(log.Heard(c.foreign ? "was replaced by another file" : "was deleted while the game ran"));
        }
        KeyValueStore store(path);
        EXPECT_TRUE(store.CheckIntegrity());
        EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 11);
        EXPECT_EQ(store.GetInt("KEY_STAR"), 4);
        EXPECT_FALSE(store.HasKey("KEY_OTHER"));
        std::string aside;
        for (const auto& name : dir.List())
            if (name.starts_with("progress.db.replaced-") && !name.ends_with("-wal") && !name.ends_with("-shm")) aside = name;
        if (c.foreign) {
            ASSERT_FALSE(aside.empty()) << "the other store was not kept";
            KeyValueStore other(dir.File(aside));
            EXPECT_EQ(other.GetInt("KEY_DIAMOND"), 999999);
        } else {
            EXPECT_TRUE(aside.empty());
        }
    }
}

}  // namespace

namespace {

TEST(KeyValueStoreFaults, ARemovedDataFolderIsNotMadeAgainAndTheSessionKeepsItsValues) {
    TempDir dir;
    std::string folder = dir.File("data");
    zuv::test::LogCapture log;
    {
        KeyValueStore store(folder + "/progress.db");
        ASSERT_TRUE(store.SetInt("KEY_DIAMOND", 10));
        std::filesystem::remove_all(folder);
        EXPECT_FALSE(store.SetInt("KEY_DIAMOND", 12));
        EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 12);
        EXPECT_TRUE(log.Heard("was removed while the game ran"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
