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
