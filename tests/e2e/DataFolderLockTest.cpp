// One copy of the game per data folder: while one process holds the folder, the game and its
// commands on the same folder are refused with a plain message and exit 2; once the holder dies,
// however it dies, the folder is free again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "platform/io/DataFolderLock.h"
#include "support/TestSupport.h"

namespace {

// Another copy of the game, as far as the folder goes: a process holding it until it is killed.
pid_t HoldInAnotherProcess(const std::string& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        char held = zuv::DataFolderLock::Hold(folder).empty() ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        for (int i = 0; i < 600; ++i) ::sleep(1);  // bounded: killed long before
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    if (::read(ready[0], &held, 1) != 1 || held != 'y') child = -1;
    ::close(ready[0]);
    return child;
}

TEST(DataFolderLock, ASecondCopyOnTheSameFolderIsRefusedUntilTheFirstIsGone) {
    zuv::test::TempDir scratch;
    const std::string data = scratch.File("data"), other = scratch.File("other");
    const std::string game = "'" + e2e::Binary() + "' ";
    const std::vector<std::string> commands = {
        "--headless --frames 2 --data-dir '" + data + "'",
        "play-map --level 1 --headless --autoplay --data-dir '" + data + "'",
        "import --remove 100001 --data-dir '" + data + "'",
    };
    pid_t holder = HoldInAnotherProcess(data);
    ASSERT_GT(holder, 0);
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        e2e::GameRun run = e2e::RunCommand(game + command, scratch.File("out.txt"));
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("already running with the data folder " + data), std::string::npos) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(data + "/progress.db")) << "the refused copy opened the store";
    e2e::GameRun elsewhere = e2e::RunCommand(game + "--headless --frames 2 --data-dir '" + other + "'", scratch.File("out.txt"));
    EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.output;

    ::kill(holder, SIGKILL);  // the kernel lets the folder go
    ::waitpid(holder, nullptr, 0);
    e2e::GameRun after = e2e::RunCommand(game + commands[0], scratch.File("out.txt"));
    EXPECT_EQ(after.exitCode, 0) << after.output;
    EXPECT_TRUE(std::filesystem::exists(data + "/progress.db"));
}

}  // namespace
