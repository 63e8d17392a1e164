// The progress store's owner under the faults a phone sees: kills while a run is booked, a store
// that cannot be opened, a store of another version.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "ProgressScene.h"
#include "platform/io/Trace.h"

using progress_test::ProgressScene;

namespace {

constexpr int kLevels = 30;

// A start of the app in a child process, booking runs until it is killed.
[[noreturn]] void BookRunsUntilKilled(const std::string& path, unsigned seed) {
    zuv::Log::SetEcho(false);
    DATA* data = progress_test::StartProgressOwner(path);
    std::mt19937 random(seed);
    for (;;) {
        int level = std::uniform_int_distribution<int>(1, kLevels)(random);
        data->SetDataEndGame(level, std::uniform_int_distribution<int>(0, 40)(random),
                             std::uniform_int_distribution<int>(0, 3)(random));
    }
}

TEST(DATAFaults, AKilledBookingLeavesTheStarTotalEqualToTheBestStars) {
    zuv::test::TempDir dir;
    std::string path = dir.File("progress.db");
    std::mt19937 random(1224);
    int booked = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) BookRunsUntilKilled(path, static_cast<unsigned>(round));
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(5000, 40000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the booking process ended on its own";

        zuv::KeyValueStore store(path);
        ASSERT_TRUE(store.IsOpen());
        int sum = 0;
        for (int id = 1; id <= kLevels; ++id) sum += store.GetInt("KEY_LEVEL_STAR" + std::to_string(id));
        ASSERT_EQ(store.GetInt("KEY_STAR"), sum) << "the star total and the best stars disagree after a kill";
        booked = std::max(booked, sum);
    }
    EXPECT_GT(booked, 0);  // the children did book runs
}

constexpr int kPrice = 7;
constexpr int kStartBalance = 100000;

// A start of the app in a child process, buying levels with diamonds and unlocking skins (as the
// rewarded advertisement does) in order, until it is killed.
[[noreturn]] void BuyUntilKilled(const std::string& path, unsigned seed) {
    zuv::Log::SetEcho(false);
    DATA* data = progress_test::StartProgressOwner(path);
    int level = 4, skin = 1;
    while (data->Get_Level(std::to_string(level)) == 1) ++level;
    while (data->Get_Item(skin) == 1) ++skin;
    std::mt19937 random(seed);
    for (;;) {
        if (std::uniform_int_distribution<int>(0, 2)(random) > 0) {
            if (!data->BuyLevel(level++, kPrice)) ::_exit(3);
        } else {
            data->UnlockItem(skin++);
        }
    }
}

// The store as a first start leaves it, with a balance that pays for every purchase of the test.
void SeedPurchases(const std::string& path) {
    zuv::KeyValueStore store(path);
    for (const char* key : {"KEY_LEVEL1", "KEY_LEVEL2", "KEY_LEVEL3", "KEY_LEVEL_SELECTED", "KEY_ITEM0"})
        store.SetInt(key, 1);
    store.SetInt("KEY_VERRATE", 1);
    store.SetInt("KEY_TARGETSHOWRATE", 3);
    store.SetInt("KEY_ITEM_SELECTED", 0);
    store.SetInt("KEY_DIAMOND", kStartBalance);
    store.SetInt("KEY_OPENGAME", 1001);
}

// Each purchase is one change: after any kill, the diamonds paid are those of the levels bought,
// the level selected is the last one bought, and the skin in use is unlocked.
TEST(DATAFaults, AKilledPurchaseNeverTakesTheDiamondsWithoutTheUnlock) {
    zuv::test::TempDir dir;
    std::string path = dir.File("progress.db");
    SeedPurchases(path);
    std::mt19937 random(3301);
    int bought = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) BuyUntilKilled(path, static_cast<unsigned>(round));
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(3000, 30000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the buying process ended on its own";

        zuv::KeyValueStore store(path);
        ASSERT_TRUE(store.IsOpen());
        int levels = 0;
        while (store.GetInt("KEY_LEVEL" + std::to_string(4 + levels)) == 1) ++levels;
        ASSERT_EQ(store.GetInt("KEY_LEVEL" + std::to_string(4 + levels + 1)), 0) << "levels bought out of order";
        ASSERT_EQ(store.GetInt("KEY_DIAMOND"), kStartBalance - kPrice * levels) << "paid for a level that stayed locked";
        ASSERT_EQ(store.GetInt("KEY_LEVEL_SELECTED"), levels > 0 ? 3 + levels : 1);
        int selectedSkin = store.GetInt("KEY_ITEM_SELECTED");
        ASSERT_EQ(store.GetInt("KEY_ITEM" + std::to_string(selectedSkin)), 1) << "the skin in use is locked";
        bought = levels;
    }
    EXPECT_GT(bought, 0);  // the children did buy
}

// Another program holds the store's write lock: no write waits for it, the totals keep what was
// last read, the notice says the file is in use, and everything earned meanwhile lands in order
// once the lock is gone.
TEST(DATAFaults, AStoreLockedByAnotherProgramNeitherStallsNorMisleads) {
    ProgressScene scene;
    scene.data->SetDataEndGame(1, 44, 3);
    scene.data->GetDiamondMenu();
    ASSERT_EQ(scene.diamondMenu->text(), "44");
    DATA::progressUnsaved = false;
    progress_test::LogLines log;
    {
        progress_test::OtherProgram other(scene.dir.File("progress.db"));
        ASSERT_TRUE(other.HoldWriteLock());
        auto started = std::chrono::steady_clock::now();
        scene.data->UpDiamondMenu(20);                 // a reward
        scene.data->SetDataEndGame(2, 12, 2);          // a run
        EXPECT_TRUE(scene.data->BuyLevel(4, 50));      // a purchase
        for (int i = 0; i < 10; ++i) scene.data->CheckAutoShowRate();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LT(seconds, 0.5) << "the writes waited on the lock";  // one wait alone was 0.2 s
        EXPECT_TRUE(DATA::progressUnsaved);
        EXPECT_NE(DATA::UnsavedText().find("Another program is using"), std::string::npos) << DATA::UnsavedText();
        scene.data->GetDiamondMenu();
        EXPECT_EQ(scene.diamondMenu->text(), "26");  // 44 + 20 + 12 - 50: what the session holds
        EXPECT_EQ(scene.starMenu->text(), "5");
        EXPECT_EQ(scene.data->Get_Level("4"), 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    scene.data->GetDiamondMenu();  // a read a second later writes what waited
    scene.Restart();
    EXPECT_EQ(scene.Balance(), 26);
    EXPECT_EQ(ProgressScene::Store().GetInt("KEY_STAR"), 5);
    EXPECT_EQ(ProgressScene::Store().GetInt("KEY_LEVEL4"), 1);
    EXPECT_EQ(ProgressScene::Store().GetInt("KEY_LEVEL_SELECTED"), 4);
    DATA::progressUnsaved = false;
}

// A start while another program holds the store's write lock: the totals show what the store
// holds, not a fresh install's 0.
TEST(DATAFaults, AStartOnALockedStoreShowsWhatItHolds) {
    ProgressScene scene;
    scene.data->SetDataEndGame(1, 44, 3);
    DATA::progressUnsaved = false;
    progress_test::LogLines log;
    {
        progress_test::OtherProgram other(scene.dir.File("progress.db"));
        ASSERT_TRUE(other.HoldWriteLock());
        scene.Restart();
        scene.data->GetDiamondMenu();
        EXPECT_EQ(scene.diamondMenu->text(), "44");
        EXPECT_EQ(scene.starMenu->text(), "3");
        scene.data->UpDiamondMenu(20);
        EXPECT_EQ(scene.Balance(), 64);
    }
    scene.data->UpDiamondMenu(1);  // the next write lands both
    scene.Restart();
    EXPECT_EQ(scene.Balance(), 65);
    DATA::progressUnsaved = false;
}

// A start while another program keeps even readers out: the first levels stay playable, the
// totals show no 0 the store does not hold, the notice says the file is in use, and the store's
// own values come back once it is free.
TEST(DATAFaults, AStartOnAStoreHeldByAnotherProgramClaimsNoTotals) {
    ProgressScene scene;
    scene.data->SetDataEndGame(1, 44, 3);
    DATA::progressUnsaved = false;
    progress_test::LogLines log;
    {
        zuv::KeyValueStore::OpenAt(scene.dir.File("elsewhere.db"));  // the game closed
        progress_test::OtherProgram other(scene.dir.File("progress.db"));
        ASSERT_TRUE(other.HoldExclusive());
        scene.Restart();
        ASSERT_FALSE(ProgressScene::Store().IsOpen());
        scene.data->GetDiamondMenu();
        EXPECT_EQ(scene.diamondMenu->text(), "-");
        EXPECT_EQ(scene.starMenu->text(), "-");
        EXPECT_EQ(scene.data->Get_Level("1"), 1);
        EXPECT_EQ(scene.data->Get_Item_Selected(), 0);
        EXPECT_TRUE(DATA::progressUnsaved);
        EXPECT_NE(DATA::UnsavedText().find("Another program is using"), std::string::npos) << DATA::UnsavedText();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the store tries its file again
    scene.data->GetDiamondMenu();
    EXPECT_EQ(scene.diamondMenu->text(), "44");
    EXPECT_EQ(scene.starMenu->text(), "3");
    DATA::progressUnsaved = false;
}

// A store found damaged at the start: the player is told what happened and where the damaged copy
// is, and the notice panel says so before any other.
TEST(DATAFaults, ADamagedStoreIsToldWithThePlaceOfItsCopy) {
    for (bool garbage : {true, false}) {
        SCOPED_TRACE(garbage ? "replaced by garbage" : "truncated");
        ProgressScene scene;
        scene.data->SetDataEndGame(1, 44, 3);
        for (int id = 1; id <= 200; ++id) ProgressScene::Store().SetInt("KEY_FILL" + std::to_string(id) + std::string(300, 'x'), id);
        zuv::KeyValueStore::OpenAt(scene.dir.File("other.db"));  // closes the file, log folded in
        std::string path = scene.dir.File("progress.db");
        if (garbage) {
            std::ofstream(path, std::ios::trunc) << std::string(8192, 'z');
        } else {
            std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
        }
        std::vector<nlohmann::json> notices;
        int listener = zuv::Trace::AddListener([&notices](const zuv::Trace::Event& e) {
            if (e["ev"] == "notice") notices.push_back(e);
        });
        progress_test::LogLines log;
        DATA::damageNotice.clear();
        scene.Restart();
        zuv::Trace::RemoveListener(listener);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0]["text"], "Progress file was damaged");
        std::string copy = notices[0]["copy"];
        EXPECT_TRUE(std::filesystem::exists(copy)) << copy;
        EXPECT_NE(DATA::damageNotice.find(copy), std::string::npos) << DATA::damageNotice;
        DATA::damageNotice.clear();
    }
}

// The data folder is a file: no store can open. The session runs on the first-run defaults, the
// player is told once, and nothing is taken for progress that was never read.
TEST(DATAFaults, AStoreThatCannotOpenRunsOnTheDefaultsAndSaysSoOnce) {
    zuv::test::TempDir dir;
    std::ofstream(dir.File("data")) << "not a folder";
    std::vector<std::string> notices;
    int listener = zuv::Trace::AddListener([&notices](const zuv::Trace::Event& e) {
        if (e["ev"] == "notice") notices.push_back(e["text"]);
    });
    progress_test::LogLines log;
    DATA* data = progress_test::StartProgressOwner(dir.File("data/progress.db"));
    EXPECT_EQ(data->Get_Level("1"), 1);  // level 1 open, skin 0 owned, level 1 selected
    EXPECT_EQ(data->Get_Item(0), 1);
    EXPECT_EQ(data->Get_Level_Selected(), 1);
    data->SetDataEndGame(1, 25, 2);
    EXPECT_EQ(zuv::KeyValueStore::Instance().GetInt("KEY_DIAMOND"), 25);  // the session keeps its earnings
    EXPECT_EQ(zuv::KeyValueStore::Instance().GetInt("KEY_STAR"), 2);
    zuv::Trace::RemoveListener(listener);
    EXPECT_EQ(notices, std::vector<std::string>{"Progress cannot be saved"});
    zuv::Headless::Install();
    zuv::KeyValueStore::OpenAt(dir.File("elsewhere.db"));
}

// In a child: the disk fills up during a session. Two runs are booked on it: the game goes on with
// the earnings, the player is told once, and a run booked after space is back lands all three.
[[noreturn]] void BookRunsOnAFullDisk(const std::string& path, int report) {
    ::signal(SIGXFSZ, SIG_IGN);
    zuv::Log::SetEcho(false);
    DATA::progressUnsaved = false;  // a new session: earlier tests in this process told their own
    int notices = 0;
    zuv::Trace::AddListener([&notices](const zuv::Trace::Event& e) {
        if (e["ev"] == "notice" && e["text"] == "Progress cannot be saved") ++notices;
    });
    DATA* data = progress_test::StartProgressOwner(path);
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    char result = 'o';
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    rlimit full = limit;
    full.rlim_cur = 96 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &full);
    bool refused = false;
    for (int i = 0; i < 2000 && !refused; ++i) refused = !store.SetInt("KEY_FILL" + std::to_string(i) + std::string(200, 'x'), i);
    if (!refused) result = 'a';
    int before = store.GetInt("KEY_DIAMOND");
    data->SetDataEndGame(1, 25, 2);
    data->SetDataEndGame(2, 10, 3);
    if (store.GetInt("KEY_DIAMOND") != before + 35 || store.GetInt("KEY_STAR") != 5) result = 'b';
    if (!DATA::progressUnsaved) result = 'c';
    ::setrlimit(RLIMIT_FSIZE, &limit);
    data->SetDataEndGame(3, 5, 1);
    int expected = before + 40;
    (void)!::write(report, &result, 1);
    (void)!::write(report, &notices, sizeof notices);
    (void)!::write(report, &expected, sizeof expected);
    ::_exit(0);
}

TEST(DATAFaults, AFullDiskDuringASessionSaysSoOnceAndLandsTheRunsWhenSpaceIsBack) {
    zuv::test::TempDir dir;
    std::string path = dir.File("progress.db");
    zuv::test::ReportingChild child = zuv::test::ForkReporting([&path](int report) { BookRunsOnAFullDisk(path, report); });
    ASSERT_GE(child.pid, 0);
    char result = 0;
    int notices = 0, expected = 0;
    ASSERT_EQ(::read(child.report, &result, 1), 1);
    ASSERT_EQ(::read(child.report, &notices, sizeof notices), static_cast<ssize_t>(sizeof notices));
    ASSERT_EQ(::read(child.report, &expected, sizeof expected), static_cast<ssize_t>(sizeof expected));
    ::close(child.report);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(result, 'o') << "step " << result << " went wrong in the child";
    EXPECT_EQ(notices, 1);

    zuv::KeyValueStore store(path);
    EXPECT_EQ(store.GetInt("KEY_DIAMOND"), expected);
    EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR1"), 2);
    EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR2"), 3);
    EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR3"), 1);
    EXPECT_EQ(store.GetInt("KEY_STAR"), 6);
}

// Progress of another version is wiped, as ever, but a copy of it is kept first.
TEST(DATAFaults, AnotherVersionsProgressIsKeptAsideBeforeTheWipe) {
    ProgressScene scene;
    (scene.data->TEST)();
    ProgressScene::Store().SetInt("KEY_OPENGAME", 1002);
    scene.Restart();
    EXPECT_EQ(scene.Balance(), 0);
    std::string copy = scene.dir.File("progress.db.version-1002");
    ASSERT_TRUE(std::filesystem::exists(copy));
    zuv::KeyValueStore kept(copy);
    EXPECT_EQ(kept.GetInt("KEY_DIAMOND"), 3000);
    EXPECT_EQ(kept.GetInt("KEY_OPENGAME"), 1002);
}

}  // namespace
