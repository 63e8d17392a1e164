// Kills a writing process at random moments and checks that no acknowledged write is ever lost.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "platform/io/KeyValueStore.h"
#include "support/TestSupport.h"

namespace {

using zuv::KeyValueStore;

constexpr int kKeys = 37;
constexpr int kRounds = 220;

std::string Key(int32_t value) { return "KEY_LEVEL" + std::to_string(value % kKeys); }

// Writes value after value and reports each one through the pipe once SetInt has returned true.
[[noreturn]] void WriteUntilKilled(const std::string& path, int32_t first, int out) {
    zuv::Log::SetEcho(false);
    KeyValueStore store(path);
    for (int32_t value = first;; ++value) {
        if (!store.SetInt(Key(value), value)) ::_exit(3);
        if (::write(out, &value, sizeof value) != sizeof value) ::_exit(4);
    }
}

// One acknowledgement, or false at the end of the pipe or after a long silence.
bool ReadAck(int in, int32_t& value) {
    pollfd ready{in, POLLIN, 0};
    if (::poll(&ready, 1, 20000) <= 0) return false;
    return ::read(in, &value, sizeof value) == sizeof value;
}

TEST(KeyValueStoreCrash, EveryAcknowledgedWriteSurvivesSigkill) {
    zuv::test::TempDir dir;
    std::string path = dir.File("progress.db");
    std::vector<int32_t> expected(kKeys, 0);  // the last acknowledged value of each key
    std::mt19937 random(20261222);
    int32_t next = 1;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Every twentieth writer runs long enough for the log to be checkpointed into the database,
        // so some kills land in or around a checkpoint.
        bool longRound = round % 20 == 19;
        int acksBeforeKill = std::uniform_int_distribution<int>(longRound ? 900 : 0, longRound ? 1500 : 40)(random);
        int extraMicros = std::uniform_int_distribution<int>(0, 1500)(random);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            WriteUntilKilled(path, next, fds[1]);
        }
        ::close(fds[1]);
        int32_t acked = next - 1;
        int32_t value = 0;
        for (int i = 0; i < acksBeforeKill && ReadAck(fds[0], value); ++i) acked = value;
        ::usleep(static_cast<useconds_t>(extraMicros));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Acknowledgements already in the pipe count: the child saw SetInt return before writing them.
        while (ReadAck(fds[0], value)) acked = value;
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own";
        for (int32_t v = next; v <= acked; ++v) expected[v % kKeys] = v;

        // The write in flight at the kill may or may not have been committed; nothing else may differ.
        int32_t inFlight = acked + 1;
        KeyValueStore store(path);
        ASSERT_TRUE(store.IsOpen());
        for (int k = 0; k < kKeys; ++k) {
            int32_t got = store.GetInt("KEY_LEVEL" + std::to_string(k));
            bool committedInFlight = got == inFlight && inFlight % kKeys == k;
            ASSERT_TRUE(got == expected[k] || committedInFlight)
                << "key " << k << " reads " << got << ", last acknowledged " << expected[k];
            if (committedInFlight) expected[k] = got;
        }
        ASSERT_TRUE(store.CheckIntegrity());
        next = inFlight + 1;
    }
    for (const auto& name : dir.List()) EXPECT_FALSE(name.starts_with("progress.db.corrupt-")) << name;
}

}  // namespace
