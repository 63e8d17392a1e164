// The progress store under a thousand kills: a child process plays the part of the game's progress
// (runs booked, diamonds added, skins bought) on one store, and is killed with SIGKILL at a random
// moment, again and again, each time restarting on what the last one left. Before each change it
// tells the parent what the store should hold once the change is made, and after it the values it
// read back: an acknowledged change. After every kill the parent opens the store as a restart would
// and checks it against the last acknowledged values (or the change under way, which may have
// landed whole): nothing acknowledged may be lost, nothing torn or damaged may be read.
//
//   build/bench_kill_campaign [KILLS, default 1000] [SEED]
//
// Prints the kills, the acknowledged changes checked, the lost and the corrupt; exits 1 unless
// none was lost or corrupt.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/app/Headless.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/io/KeyValueStore.h"
#include "progress/DATA.h"
#include "progress/ProgressScene.h"

namespace {

constexpr int kLevels = 30;

// What the campaign follows in the store: the balance, the star total and each level's best stars.
// Sent whole through a pipe: smaller than PIPE_BUF, so a record is never torn by the kill.
struct State {
    int32_t diamonds = 0;
    int32_t stars = 0;
    std::array<int8_t, kLevels + 1> levelStars{};
    bool operator==(const State&) const = default;
};

struct Record {
    char kind = 0;  // 'S' read at start, 'I' what a change will leave, 'A' read back after it
    State state;
};
static_assert(sizeof(Record) < PIPE_BUF);

State ReadState(zuv::KeyValueStore& store) {
    State s;
    s.diamonds = store.GetInt("KEY_DIAMOND");
    s.stars = store.GetInt("KEY_STAR");
    for (int id = 1; id <= kLevels; ++id)
        s.levelStars[static_cast<size_t>(id)] = static_cast<int8_t>(store.GetInt("KEY_LEVEL_STAR" + std::to_string(id)));
    return s;
}

void Send(int fd, char kind, const State& state) {
    Record record{kind, state};
    if (::write(fd, &record, sizeof record) != static_cast<ssize_t>(sizeof record)) std::_Exit(2);
}

// The game's progress owner on the store, changing it until it is killed.
[[noreturn]] void PlayUntilKilled(const std::string& path, unsigned seed, int fd) {
    zuv::Log::SetEcho(false);
    DATA* data = progress_test::StartProgressOwner(path);
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    State state = ReadState(store);
    Send(fd, 'S', state);
    std::mt19937 random(seed);
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (;;) {
        State next = state;
        int kind = pick(0, 99);
        if (kind < 70) {  // a run's result: payout, best stars, star total in one transaction
            int level = pick(1, kLevels), payout = pick(0, 40), stars = pick(0, 3);
            next.diamonds += payout;
            int8_t& best = next.levelStars[static_cast<size_t>(level)];
            if (best < stars) {
                next.stars += stars - best;
                best = static_cast<int8_t>(stars);
            }
            Send(fd, 'I', next);
            data->SetDataEndGame(level, payout, stars);
        } else if (kind < 90) {  // diamonds from a rewarded advertisement
            int plus = pick(1, 100);
            next.diamonds += plus;
            Send(fd, 'I', next);
            data->UpDiamondMenu(plus);
        } else {  // a purchase, paid when the balance allows
            int price = pick(50, 300);
            if (next.diamonds >= price) next.diamonds -= price;
            Send(fd, 'I', next);
            (void)data->isCheckDiamondLevel(price);
        }
        state = ReadState(store);
        Send(fd, 'A', state);
    }
}

std::vector<Record> ReadAll(int fd) {
    std::vector<Record> records;
    Record record;
    for (;;) {
        ssize_t n = ::read(fd, &record, sizeof record);
        if (n == static_cast<ssize_t>(sizeof record)) records.push_back(record);
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    return records;
}

// Files beside the store other than its own log: a store moved aside as damaged.
int FilesAside(const std::string& dir) {
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name != "progress.db" && name != "progress.db-wal" && name != "progress.db-shm") ++aside;
    }
    return aside;
}

struct Figures {
    int kills = 0;
    int duringStart = 0;  // killed before the child had read the store
    long acknowledged = 0;
    long checked = 0;
    int lost = 0;
    int corrupt = 0;
    int wrongInProcess = 0;  // a change read back otherwise than it was made
    int inFlightLanded = 0;  // the change under way at the kill was found whole in the store
};

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 1000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 20;
    std::string pattern = (std::filesystem::temp_directory_path() / "zuv-kill-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 2;
    const std::string dir = pattern, path = dir + "/progress.db";
    zuv::Log::SetEcho(false);
    std::mt19937 random(seed);
    Figures f;
    std::optional<State> previous;  // the store as the parent found it after the last kill
    auto started = std::chrono::steady_clock::now();

    for (int k = 0; k < kills; ++k) {
        int fds[2];
        if (::pipe(fds) != 0) return 2;
        pid_t child = ::fork();
        if (child < 0) return 2;
        if (child == 0) {
            ::close(fds[0]);
            PlayUntilKilled(path, seed * 7919u + static_cast<unsigned>(k), fds[1]);
        }
        ::close(fds[1]);
        // Most kills land among the changes; some during the start, while the store is opened.
        int wait = std::uniform_int_distribution<int>(0, 7)(random) == 0 ? std::uniform_int_distribution<int>(0, 3000)(random)
                                                                          : std::uniform_int_distribution<int>(0, 60000)(random);
        ::usleep(static_cast<useconds_t>(wait));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::vector<Record> records = ReadAll(fds[0]);
        ::close(fds[0]);
        ++f.kills;
        if (!WIFSIGNALED(status)) {
            std::fprintf(stderr, "kill %d: the child ended on its own (status %d)\n", k, status);
            return 2;
        }

        // What the store may hold now: the last state read back, or the change under way landed whole.
        std::optional<State> acked = previous, inFlight;
        bool sawStart = false;
        long acknowledgedNow = 0;
        for (const Record& r : records) {
            if (r.kind == 'S') {
                sawStart = true;
                if (previous && !(r.state == *previous)) {
                    ++f.lost;
                    std::fprintf(stderr, "kill %d: the restart read other values than the store held\n", k);
                }
                acked = r.state;
            } else if (r.kind == 'I') {
                inFlight = r.state;
            } else if (r.kind == 'A') {
                ++acknowledgedNow;
                if (!inFlight || !(r.state == *inFlight)) ++f.wrongInProcess;
                acked = r.state;
                inFlight.reset();
            }
        }
        if (!sawStart) ++f.duringStart;
        f.acknowledged += acknowledgedNow;

        {
            zuv::KeyValueStore store(path);
            if (!store.IsOpen() || !store.CheckIntegrity() || FilesAside(dir) > 0) {
                ++f.corrupt;
                std::fprintf(stderr, "kill %d: the store is damaged or was moved aside\n", k);
            }
            State found = ReadState(store);
            int sum = 0;
            for (int id = 1; id <= kLevels; ++id) sum += found.levelStars[static_cast<size_t>(id)];
            if (sum != found.stars) {
                ++f.corrupt;
                std::fprintf(stderr, "kill %d: star total %d, best stars sum to %d\n", k, found.stars, sum);
            }
            bool asAcked = acked ? found == *acked : true;
            bool asInFlight = inFlight && found == *inFlight;
            if (asInFlight && !asAcked) ++f.inFlightLanded;
            if (!asAcked && !asInFlight) {
                ++f.lost;
                std::fprintf(stderr, "kill %d: %d diamonds %d stars, acknowledged %d diamonds %d stars\n", k,
                             found.diamonds, found.stars, acked ? acked->diamonds : 0, acked ? acked->stars : 0);
            } else {
                // Every change acknowledged since the restart builds on the one before, from the
                // values the restart read: the last one found whole vouches for them all.
                f.checked += acknowledgedNow;
            }
            previous = found;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("kills %d (during start-up %d), acknowledged changes %ld, checked %ld, lost %d, corrupt %d\n",
                f.kills, f.duringStart, f.acknowledged, f.checked, f.lost, f.corrupt);
    std::printf("change under way found landed whole: %d; read back otherwise in the process: %d; %.1f s\n",
                f.inFlightLanded, f.wrongInProcess, seconds);
    if (previous)
        std::printf("final store: %d diamonds, %d stars\n", previous->diamonds, previous->stars);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return f.lost == 0 && f.corrupt == 0 && f.wrongInProcess == 0 ? 0 : 1;
}
