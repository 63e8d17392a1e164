#include "platform/io/KeyValueStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>

#include "platform/io/Files.h"
#include "support/TestSupport.h"

namespace {

using zuv::KeyValueStore;
using zuv::test::LogCapture;
using zuv::test::TempDir;

std::vector<std::string> AsideFiles(const TempDir& dir) {
    std::vector<std::string> aside;
    for (const auto& name : dir.List())
        if (name.starts_with("progress.db.corrupt-")) aside.push_back(name);
    return aside;
}

TEST(KeyValueStore, ReadsBackWritesAndAbsentKeysReadZero) {
    TempDir dir;
    KeyValueStore store(dir.File("progress.db"));
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 0);
    EXPECT_FALSE(store.HasKey("KEY_DIAMOND"));

    // Keys are data, never SQL; the extremes of int32 survive.
    const std::pair<std::string, int32_t> cases[] = {
        {"KEY_DIAMOND", 3000},       {"KEY_LEVEL12", 1},  {"KEY_ITEM_SELECTED", 0},
        {"min", INT32_MIN},          {"max", INT32_MAX},  {"", -7},
        {"'; DROP TABLE kv; --", 5}, {"ключ", 42},
    };
    for (const auto& [key, value] : cases) EXPECT_TRUE(store.SetInt(key, value)) << key;
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(store.GetInt(key), value) << key;
        EXPECT_TRUE(store.HasKey(key)) << key;
    }
    EXPECT_TRUE(store.SetInt("KEY_DIAMOND", 2990));
    EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 2990);
    EXPECT_EQ(store.GetInt("KEY_DIAMOND2"), 0);  // no prefix matching
}

TEST(KeyValueStore, SurvivesReopenAndDeleteAllClearsEverything) {
    TempDir dir;
    std::string path = dir.File("progress.db");
    {
        KeyValueStore store(path);
        for (int id = 1; id <= 300; ++id) ASSERT_TRUE(store.SetInt("KEY_LEVEL" + std::to_string(id), 1));
        ASSERT_TRUE(store.SetInt("KEY_DIAMOND", 3000));
    }
    {
        KeyValueStore store(path);
        EXPECT_EQ(store.GetInt("KEY_LEVEL300"), 1);
        EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 3000);
        EXPECT_TRUE(store.DeleteAll());
        EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 0);
        EXPECT_FALSE(store.HasKey("KEY_LEVEL1"));
        EXPECT_TRUE(store.SetInt("KEY_OPENGAME", 1001));
    }
    KeyValueStore store(path);
    EXPECT_EQ(store.GetInt("KEY_LEVEL1"), 0);
    EXPECT_EQ(store.GetInt("KEY_OPENGAME"), 1001);
    EXPECT_TRUE(store.CheckIntegrity());
    EXPECT_TRUE(AsideFiles(dir).empty());
}

// A store file damaged in the ways real devices damage files is kept aside and a fresh store works.
TEST(KeyValueStore, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    enum class Damage { Truncated, Zeroed, NotADatabase, HeaderOnly };
    for (Damage damage : {Damage::Truncated, Damage::Zeroed, Damage::NotADatabase, Damage::HeaderOnly}) {
        SCOPED_TRACE(static_cast<int>(damage));
        TempDir dir;
        std::string path = dir.File("progress.db");
        {
            KeyValueStore store(path);
            // Enough keys for several b-tree pages, so that a cut removes some of them.
            for (int i = 0; i < 2000; ++i) ASSERT_TRUE(store.SetInt("KEY_LEVEL_STAR" + std::to_string(i), i));
        }
        auto size = std::filesystem::file_size(path);
        ASSERT_GT(size, 16384u);
        switch (damage) {
            case Damage::Truncated: std::filesystem::resize_file(path, size / 2); break;
            case Damage::HeaderOnly: std::filesystem::resize_file(path, 100); break;
            case Damage::Zeroed: {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out << std::string(size, '\0');
                break;
            }
            case Damage::NotADatabase: {
                std::ofstream out(path, std::ios::trunc);
                out << "{\"KEY_DIAMOND\": 3000}\n";
                break;
            }
        }
        auto damagedSize = std::filesystem::file_size(path);

        LogCapture log;
        KeyValueStore store(path);
        ASSERT_TRUE(store.IsOpen());
        EXPECT_TRUE(log.Heard("moving it aside"));
        auto aside = AsideFiles(dir);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(std::filesystem::file_size(dir.File(aside[0])), damagedSize);  // kept as it was
        EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR5"), 0);
        EXPECT_TRUE(store.SetInt("KEY_DIAMOND", 7));
        EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 7);
        EXPECT_TRUE(store.CheckIntegrity());
    }
}

TEST(KeyValueStore, UnusableLocationReadsZeroAndRefusesWritesWithoutCrashing) {
    TempDir dir;
    std::ofstream(dir.File("file")) << "x";
    LogCapture log;
    KeyValueStore store(dir.File("file/progress.db"));  // a folder that cannot exist
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 0);
    EXPECT_FALSE(store.SetInt("KEY_DIAMOND", 1));
    EXPECT_FALSE(store.DeleteAll());
    EXPECT_TRUE(log.Heard("progress will not be saved"));
    EXPECT_TRUE(AsideFiles(dir).empty());  // nothing was damaged, so nothing was moved
}

// A full disk, made real with a file-size limit in a child process: writes fail one by one, each
// with false, and every write that said true is still there afterwards.
TEST(KeyValueStore, FullDiskFailsWritesAndKeepsEarlierOnes) {
    TempDir dir;
    std::string path = dir.File("progress.db");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of being killed
        rlimit limit{1024 * 1024, 1024 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        zuv::Log::SetEcho(false);
        KeyValueStore store(path);
        int32_t acknowledged = 0;
        int failures = 0;
        for (int32_t i = 1; i <= 20000 && failures < 20; ++i) {
            if (store.SetInt("KEY_" + std::to_string(i) + std::string(100, 'x'), i)) acknowledged = i;
            else ++failures;
        }
        (void)!::write(fds[1], &acknowledged, sizeof acknowledged);
        (void)!::write(fds[1], &failures, sizeof failures);
        ::_exit(0);
    }
    ::close(fds[1]);
    int32_t acknowledged = 0;
    int failures = 0;
    ASSERT_EQ(::read(fds[0], &acknowledged, sizeof acknowledged), static_cast<ssize_t>(sizeof acknowledged));
    ASSERT_EQ(::read(fds[0], &failures, sizeof failures), static_cast<ssize_t>(sizeof failures));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the store crashed on a full disk";
    EXPECT_EQ(failures, 20);
    ASSERT_GT(acknowledged, 50);

    KeyValueStore store(path);
    EXPECT_TRUE(store.CheckIntegrity());
    for (int32_t i = 1; i <= acknowledged; ++i) {
        if (store.GetInt("KEY_" + std::to_string(i) + std::string(100, 'x')) != i) {
            ADD_FAILURE() << "acknowledged write " << i << " lost";
            break;
        }
    }
}

TEST(KeyValueStore, InstanceLivesInTheDataFolderAndOpenAtMovesIt) {
    TempDir dir;
    zuv::Files::SetDataDir(dir.File("data"));
    KeyValueStore::OpenAt(zuv::Files::Join(zuv::Files::DataDir(), "progress.db"));
    EXPECT_EQ(KeyValueStore::Instance().Path(), dir.File("data/progress.db"));
    EXPECT_TRUE(KeyValueStore::Instance().SetInt("KEY_STAR", 9));
    KeyValueStore::OpenAt(dir.File("other.db"));
    EXPECT_EQ(KeyValueStore::Instance().GetInt("KEY_STAR"), 0);
    KeyValueStore::OpenAt(dir.File("data/progress.db"));
    EXPECT_EQ(KeyValueStore::Instance().GetInt("KEY_STAR"), 9);
    KeyValueStore::OpenAt(dir.File("closed.db"));  // leave no handle on a folder about to be removed
}

}  // namespace
