#include "platform/io/KeyValueStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/io/Files.h"
#include "support/TestSupport.h"

namespace {

using zuv::KeyValueStore;
using zuv::test::LogCapture;
using zuv::test::ForkReporting;
using zuv::test::ReportingChild;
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

// A writer killed after its commits leaves them in the write-ahead log only.
void LeaveALog(const std::string& path, int commits) {
    pid_t child = ::fork();
    if (child == 0) {
        zuv::Log::SetEcho(false);
        KeyValueStore store(path);
        for (int i = 1; i <= commits; ++i)
            if (!store.SetInt("KEY_LEVEL_STAR" + std::to_string(i), i)) ::_exit(3);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

void FlipByte(const std::string& file, std::streamoff at) {
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekg(at);
    char byte = 0;
    io.get(byte);
    io.seekp(at);
    io.put(static_cast<char>(byte ^ 0x5a));
}

// The log is checked before it is replayed: replay stops at a damaged frame and would drop every
// commit after it without a word. The damaged store and its log are kept aside and the player is
// told; a log cut short at its end by a kill (a commit never acknowledged) is normal.
TEST(KeyValueStore, ADamagedLogIsSetAsideInsteadOfDroppingCommits) {
    constexpr std::streamoff kHeader = 32, kFrame = 24 + 4096;
    struct Case {
        const char* name;
        std::function<void(const std::string& log)> harm;
        bool damaged;
        int lastKept;  // the last commit that must still read back
    };
    const std::vector<Case> cases = {
        {"sound", [](const std::string&) {}, false, 12},
        {"a frame in the middle", [&](const std::string& log) { FlipByte(log, kHeader + 2 * kFrame + 24 + 900); }, true, 0},
        {"the log's header", [](const std::string& log) { FlipByte(log, 12); }, true, 0},
        {"the last frame cut short",
         [](const std::string& log) { std::filesystem::resize_file(log, std::filesystem::file_size(log) - 1000); }, false,
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("progress.db");
        LeaveALog(path, 12);
        ASSERT_GT(std::filesystem::file_size(path + "-wal"), static_cast<uintmax_t>(kHeader + 6 * kFrame));
        c.harm(path + "-wal");
        LogCapture log;
        KeyValueStore store(path);
        ASSERT_TRUE(store.IsOpen());
        EXPECT_EQ(store.DamagedCopy().empty(), !c.damaged) << store.DamagedCopy();
        for (int i = 1; i <= c.lastKept; ++i) EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR" + std::to_string(i)), i);
        if (c.damaged) {
            EXPECT_TRUE(std::filesystem::exists(store.DamagedCopy()));
            EXPECT_TRUE(std::filesystem::exists(store.DamagedCopy() + "-wal"));
            EXPECT_TRUE(log.Heard("write-ahead log"));
        }
    }
}

// Another connection holds the write lock: writes fail at once instead of waiting for it, the
// store says the file is in use, and a change made meanwhile lands whole, in order, once it is free.
TEST(KeyValueStore, ALockedStoreQueuesChangesWholeWithoutWaiting) {
    TempDir dir;
    std::string path = dir.File("progress.db");
    LogCapture log;
    KeyValueStore store(path);
    ASSERT_TRUE(store.SetInt("KEY_DIAMOND", 44));
    {
        KeyValueStore other(path);
        ASSERT_TRUE(other.Begin());
        ASSERT_TRUE(other.SetInt("KEY_OTHER", 1));
        EXPECT_FALSE(store.SetInt("KEY_DIAMOND", 45));
        EXPECT_EQ(store.LastTrouble(), KeyValueStore::Trouble::InUse);
        ASSERT_TRUE(store.Begin());  // does not wait: the change is kept in memory
        EXPECT_TRUE(store.SetInt("KEY_DIAMOND", 40));
        EXPECT_TRUE(store.SetInt("KEY_LEVEL4", 1));
        EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 40);
        EXPECT_FALSE(store.Commit());
        EXPECT_EQ(store.GetInt("KEY_DIAMOND"), 40);  // the session reads what it did
        EXPECT_EQ(other.GetInt("KEY_LEVEL4"), 0);
        other.Rollback();
    }
    EXPECT_TRUE(store.SetInt("KEY_STAR", 3));  // the next write lands the queue first
    EXPECT_EQ(store.LastTrouble(), KeyValueStore::Trouble::None);
    KeyValueStore reader(path);
    EXPECT_EQ(reader.GetInt("KEY_DIAMOND"), 40);
    EXPECT_EQ(reader.GetInt("KEY_LEVEL4"), 1);
    EXPECT_EQ(reader.GetInt("KEY_STAR"), 3);
    EXPECT_FALSE(reader.HasKey("KEY_OTHER"));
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
    ReportingChild child = ForkReporting([&path](int report) {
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
        (void)!::write(report, &acknowledged, sizeof acknowledged);
        (void)!::write(report, &failures, sizeof failures);
    });
    ASSERT_GE(child.pid, 0);
    int32_t acknowledged = 0;
    int failures = 0;
    ASSERT_EQ(::read(child.report, &acknowledged, sizeof acknowledged), static_cast<ssize_t>(sizeof acknowledged));
    ASSERT_EQ(::read(child.report, &failures, sizeof failures), static_cast<ssize_t>(sizeof failures));
    ::close(child.report);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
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

namespace {

// Fills a store in a child that is killed before it closes, so the writes stay in its log.
void WriteAndDieWithTheLogOpen(const std::string& path, int rows, int32_t value) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        zuv::Log::SetEcho(false);
        KeyValueStore store(path);
        for (int i = 0; i < rows; ++i) store.SetInt("KEY_" + std::to_string(i), value);
        ::_exit(0);  // no destructor: no checkpoint
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

void FillAndClose(const std::string& path, int rows) {
    KeyValueStore store(path);
    for (int i = 0; i < rows; ++i) ASSERT_TRUE(store.SetInt("KEY_LEVEL_STAR" + std::to_string(i), i));
}

// One flipped byte in a leaf page of the key index: the rows themselves are all still readable.
void FlipAByteOfTheIndex(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t page = 4096;
    for (size_t start = page; start + page <= bytes.size(); start += page) {
        if (bytes[start] != 0x0a) continue;  // a leaf page of an index
        size_t at = start + page - 20;
        file.seekp(static_cast<std::streamoff>(at));
        file.put(static_cast<char>(bytes[at] ^ 0x5a));
        return;
    }
    ADD_FAILURE() << "no index page found";
}

TEST(KeyValueStore, ADamagedIndexKeepsEveryReadableRow) {
    TempDir dir;
    std::string path = dir.File("progress.db");
    FillAndClose(path, 2000);
    FlipAByteOfTheIndex(path);
    LogCapture log;
    KeyValueStore store(path);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_TRUE(log.Heard("moving it aside"));
    EXPECT_EQ(store.SalvagedRows(), 2000);
    EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR1999"), 1999);
    EXPECT_TRUE(store.CheckIntegrity());
}

// Another store's log beside ours: the file is set aside exactly as it was, not with the foreign
// log checkpointed into it, and our rows are salvaged from it.
TEST(KeyValueStore, AForeignLogIsSetAsideUntouchedAndTheRowsAreKept) {
    TempDir dir;
    std::string path = dir.File("progress.db");
    FillAndClose(path, 2000);
    auto size = std::filesystem::file_size(path);
    WriteAndDieWithTheLogOpen(dir.File("other.db"), 3000, -1);
    ASSERT_TRUE(std::filesystem::exists(dir.File("other.db-wal")));
    std::filesystem::copy_file(dir.File("other.db-wal"), path + "-wal");

    LogCapture log;
    KeyValueStore store(path);
    ASSERT_TRUE(store.IsOpen());
    auto aside = AsideFiles(dir);
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(std::filesystem::file_size(dir.File(aside[0])), size);
    EXPECT_EQ(store.SalvagedRows(), 2000);
    EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR1234"), 1234);
}

TEST(KeyValueStore, ATransactionLandsWholeOrNotAtAll) {
    TempDir dir;
    KeyValueStore store(dir.File("progress.db"));
    ASSERT_TRUE(store.Begin());
    EXPECT_TRUE(store.SetInt("KEY_DIAMOND", 50));
    EXPECT_TRUE(store.SetInt("KEY_STAR", 3));
    store.Rollback();
    EXPECT_FALSE(store.HasKey("KEY_DIAMOND"));
    EXPECT_FALSE(store.HasKey("KEY_STAR"));

    ASSERT_TRUE(store.Begin());
    ASSERT_TRUE(store.Begin());  // nested: only the outer commit counts
    store.SetInt("KEY_DIAMOND", 50);
    ASSERT_TRUE(store.Commit());
    store.SetInt("KEY_STAR", 3);
    ASSERT_TRUE(store.Commit());
    KeyValueStore again(dir.File("progress.db"));
    EXPECT_EQ(again.GetInt("KEY_DIAMOND"), 50);
    EXPECT_EQ(again.GetInt("KEY_STAR"), 3);
}

// A store that could not be opened says why on each failed write, tells a failed read apart from
// an absent key, keeps the session's writes in memory and saves them once the obstacle is gone.
TEST(KeyValueStore, AClosedStoreSaysWhyAndOpensWhenItCan) {
    TempDir dir;
    std::string folder = dir.File("data");
    std::ofstream(folder) << "a file where the data folder should be";
    LogCapture log;
    KeyValueStore store(folder + "/progress.db");
    ASSERT_FALSE(store.IsOpen());
    EXPECT_FALSE(store.SetInt("KEY_DIAMOND", 1));
    EXPECT_TRUE(log.Heard("the store is not open"));
    EXPECT_FALSE(log.Heard("out of memory"));
    EXPECT_FALSE(store.Read("KEY_STAR").ok());         // never written: unknown, not 0
    EXPECT_EQ(*store.Read("KEY_DIAMOND").value(), 1);  // the session reads back what it wrote
    store.SetInt("KEY_ITEM_SELECTED", 4);

    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    bool opened = false;
    for (int i = 0; i < 30 && !opened; ++i) {  // the store tries again about once a second
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        opened = store.SetInt("KEY_DIAMOND", 7);
    }
    ASSERT_TRUE(opened);
    ASSERT_TRUE(store.Read("KEY_DIAMOND").ok());
    EXPECT_EQ(*store.Read("KEY_DIAMOND").value(), 7);
    EXPECT_FALSE(store.Read("KEY_ABSENT")->has_value());
    KeyValueStore reopened(folder + "/progress.db");  // what was kept in memory reached the file
    EXPECT_EQ(reopened.GetInt("KEY_ITEM_SELECTED"), 4);
}

}  // namespace
