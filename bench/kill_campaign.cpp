// The progress store under a thousand kills: a child process plays the part of the game's progress
// (runs booked, diamonds added, levels bought with diamonds, levels and skins unlocked by rewarded
// advertisements) on one store, and is killed with SIGKILL at a random
// moment, again and again, each time restarting on what the last one left. Before each change it
// tells the parent what the store should hold once the change is made, and after it the values it
// read back: an acknowledged change. After every kill the parent opens the store as a restart would
// and checks it against the last acknowledged values (or the change under way, which may have
// landed whole): nothing acknowledged may be lost, nothing torn or damaged may be read.
//
//   build/bench_kill_campaign [KILLS, default 1000] [SEED] [purchases]
//
// With "purchases", four changes in five are purchases and unlocks, so that most kills land in one.
//
// Prints the kills, the acknowledged changes checked, the lost and the corrupt, and the purchases
// with the kills that landed during one and the purchases found torn (paid and not unlocked, or
// unlocked and not selected); exits 1 unless none was lost, corrupt or torn.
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
constexpr int kFirstForSale = 4;  // levels are bought (or unlocked) in order from here
constexpr int kLastForSale = 3000;
constexpr int kSkins = 3000;

// What the campaign follows in the store: the balance, the star total and each level's best stars.
// Sent whole through a pipe: smaller than PIPE_BUF, so a record is never torn by the kill.
struct State {
    int32_t diamonds = 0;
    int32_t stars = 0;
    std::array<int8_t, kLevels + 1> levelStars{};
    int32_t levelsOpened = 0;  // unlocked from kFirstForSale on, in order
    int32_t levelSelected = 0;
    int32_t skinsOpened = 0;  // unlocked from skin 1 on, in order
    int32_t skinSelected = 0;
    bool operator==(const State&) const = default;
};

struct Record {
    char kind = 0;  // 'S' read at start, 'I' what a change will leave, 'A' read back after it
    bool purchase = false;  // 'I': the change is a purchase or an unlock
    State state;
};
static_assert(sizeof(Record) < PIPE_BUF);

State ReadState(zuv::KeyValueStore& store) {
    State s;
    s.diamonds = store.GetInt("KEY_DIAMOND");
    s.stars = store.GetInt("KEY_STAR");
    for (int id = 1; id <= kLevels; ++id)
        s.levelStars[static_cast<size_t>(id)] = static_cast<int8_t>(store.GetInt("KEY_LEVEL_STAR" + std::to_string(id)));
    while (kFirstForSale + s.levelsOpened <= kLastForSale &&
           store.GetInt("KEY_LEVEL" + std::to_string(kFirstForSale + s.levelsOpened)) == 1)
        ++s.levelsOpened;
    s.levelSelected = store.GetInt("KEY_LEVEL_SELECTED");
    while (s.skinsOpened < kSkins && store.GetInt("KEY_ITEM" + std::to_string(1 + s.skinsOpened)) == 1) ++s.skinsOpened;
    s.skinSelected = store.GetInt("KEY_ITEM_SELECTED");
    return s;
}

void Send(int fd, char kind, const State& state, bool purchase = false) {
    Record record{kind, purchase, state};
    if (::write(fd, &record, sizeof record) != static_cast<ssize_t>(sizeof record)) std::_Exit(2);
}

// The game's progress owner on the store, changing it until it is killed.
[[noreturn]] void PlayUntilKilled(const std::string& path, unsigned seed, int fd, bool purchases) {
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
        if (purchases) kind = kind < 80 ? pick(80, 99) : pick(0, 79);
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
        } else if (kind < 80 || next.levelsOpened + kFirstForSale > kLastForSale || next.skinsOpened >= kSkins) {
            int plus = pick(1, 100);  // diamonds from a rewarded advertisement
            next.diamonds += plus;
            Send(fd, 'I', next);
            data->UpDiamondMenu(plus);
        } else if (kind < 92) {  // the next level bought with diamonds: paid, unlocked and selected together
            int level = kFirstForSale + next.levelsOpened, price = pick(20, 120);
            if (next.diamonds >= price) {
                next.diamonds -= price;
                ++next.levelsOpened;
                next.levelSelected = level;
            }
            Send(fd, 'I', next, true);
            (void)data->BuyLevel(level, price);
        } else if (kind < 96) {  // the next level unlocked by a rewarded advertisement
            int level = kFirstForSale + next.levelsOpened++;
            next.levelSelected = level;
            Send(fd, 'I', next, true);
            data->UnlockLevel(level);
        } else {  // the next skin unlocked by a rewarded advertisement, and put on
            next.skinSelected = 1 + next.skinsOpened++;
            Send(fd, 'I', next, true);
            data->UnlockItem(next.skinSelected);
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
    long purchases = 0;      // purchases and unlocks acknowledged
    int duringPurchase = 0;  // kills while a purchase or an unlock was under way
    int torn = 0;            // of those, found neither before nor after it
};

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 1000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 20;
    const bool purchases = argc > 3 && std::string(argv[3]) == "purchases";
    std::string pattern = (std::filesystem::temp_directory_path() / "zuv-kill-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 2;
    const std::string dir = pattern, path = dir + "/progress.db";
    zuv::Log::SetEcho(false);
    std::mt19937 random(seed);
    Figures f;
    std::optional<State> previous;  // the store as the parent found it after the last kill
    bool initialised = false;       // it held the first start's defaults (a kill may come before them)
    auto started = std::chrono::steady_clock::now();

    for (int k = 0; k < kills; ++k) {
        int fds[2];
        if (::pipe(fds) != 0) return 2;
        pid_t child = ::fork();
        if (child < 0) return 2;
        if (child == 0) {
            ::close(fds[0]);
            PlayUntilKilled(path, seed * 7919u + static_cast<unsigned>(k), fds[1], purchases);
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
        bool sawStart = false, inFlightPurchase = false;
        long acknowledgedNow = 0;
        for (const Record& r : records) {
            if (r.kind == 'S') {
                sawStart = true;
                if (previous && initialised && !(r.state == *previous)) {
                    ++f.lost;
                    std::fprintf(stderr, "kill %d: the restart read other values than the store held\n", k);
                }
                acked = r.state;
            } else if (r.kind == 'I') {
                inFlight = r.state;
                inFlightPurchase = r.purchase;
            } else if (r.kind == 'A') {
                ++acknowledgedNow;
                if (inFlightPurchase) ++f.purchases;
                inFlightPurchase = false;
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
            if (inFlight && inFlightPurchase) ++f.duringPurchase;
            if (inFlight && inFlightPurchase && !asAcked && !asInFlight) {
                ++f.torn;
                std::fprintf(stderr, "kill %d: a purchase torn: %d levels, level %d selected, %d diamonds\n", k,
                             found.levelsOpened, found.levelSelected, found.diamonds);
            } else if (!asAcked && !asInFlight) {
                ++f.lost;
                std::fprintf(stderr, "kill %d: %d diamonds %d stars, acknowledged %d diamonds %d stars\n", k,
                             found.diamonds, found.stars, acked ? acked->diamonds : 0, acked ? acked->stars : 0);
            } else {
                // Every change acknowledged since the restart builds on the one before, from the
                // values the restart read: the last one found whole vouches for them all.
                f.checked += acknowledgedNow;
            }
            previous = found;
            initialised = store.GetInt("KEY_OPENGAME") == 1001;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("kills %d (during start-up %d), acknowledged changes %ld, checked %ld, lost %d, corrupt %d\n",
                f.kills, f.duringStart, f.acknowledged, f.checked, f.lost, f.corrupt);
    std::printf("change under way found landed whole: %d; read back otherwise in the process: %d; %.1f s\n",
                f.inFlightLanded, f.wrongInProcess, seconds);
    std::printf("purchases and unlocks acknowledged %ld, kills during one %d, torn %d\n", f.purchases,
                f.duringPurchase, f.torn);
    if (previous)
        std::printf("final store: %d diamonds, %d stars, %d levels bought or unlocked, %d skins\n", previous->diamonds,
                    previous->stars, previous->levelsOpened, previous->skinsOpened);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return f.lost == 0 && f.corrupt == 0 && f.wrongInProcess == 0 && f.torn == 0 ? 0 : 1;
}
