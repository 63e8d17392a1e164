// A soak of the whole game: cycle after cycle of the real binary, headless, from the menu through a
// level (autoplay) to the results panel and home, then a restart, on one data folder. Songs come
// from a loopback content server that fails one request in five (the script retries from the error
// panel), advertisements fail one load in three (--ads-fill), and the process is frozen and thawed
// (SIGSTOP, SIGCONT) at random moments, as a phone freezes an app it sends to the background.
//
//   build/bench_soak [CYCLES, default 1000] [SEED] [BINARY, default build/zuvstepper]
//
// Run it against the ASan build's binary (build-asan/zuvstepper) to count leaks: LeakSanitizer
// reports at exit, which makes the cycle's exit code non-zero. Prints the cycles, those that reached
// the results, the game's peak RSS in the first and last cycles, leaks, the faults injected and survived, and
// whether the stored balance equals the sum of the payouts booked; exits 1 unless every cycle passed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ContentServer.h"

namespace {

using contentserver::Fault;

constexpr Fault kFaults[] = {Fault::NotFound, Fault::ServerError, Fault::Cut,
                             Fault::CutNoLength, Fault::WrongBytes, Fault::NotZip};

struct Cycle {
    int level = 2;
    bool failing = false;  // the song's first request fails; the script retries
};

std::string Script(const Cycle& c) {
    std::string s = R"({"after":{"ev":"ready","screen":"menu"}})" "\n";
    s += R"({"click":"Level_)" + std::to_string(c.level) + R"(/ButtonPlay"})" "\n";
    if (c.failing)
        s += R"({"after":{"ev":"panel","name":"ErrorNetwork","open":true},"delay":0.3,"click":"ErrorNetwork/RetryButton"})" "\n";
    s += R"({"after":{"ev":"panel","name":"WINNER","open":true},"delay":1,"click":"WINNER/ButtonXWin"})" "\n";
    s += R"({"after":{"ev":"panel","name":"ENDGAME","open":true},"delay":1,"click":"ENDGAME/ButtonHome"})" "\n";
    s += R"({"after":{"ev":"ready","screen":"menu"},"delay":0.5,"quit":true})" "\n";
    return s;
}

struct Outcome {
    int exitCode = -1;
    long peakRssKb = 0;
    bool results = false;    // the results panel opened
    bool leaked = false;     // LeakSanitizer spoke
    long payouts = 0;        // diamonds booked by the cycle's payouts
    long balance = -1;       // the summary's stored balance
    int downloadErrors = 0;  // failed downloads the game survived
    int adLoads = 0;
    int adLoadsFailed = 0;
    int pauses = 0;
};

// The game's own peak resident memory (VmHWM, in KB), 0 once it is gone. The rusage of wait4 will
// not do: it counts the resident memory of this process at the fork as well.
long PeakRssKb(pid_t child) {
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Freezes the game now and then while it runs, and follows its peak memory.
void FreezeNowAndThen(pid_t child, std::atomic<bool>& running, std::mt19937 random, int& pauses, long& peakKb) {
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto nextFreeze = std::chrono::steady_clock::now() + std::chrono::milliseconds(pick(50, 600));
    while (running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        peakKb = std::max(peakKb, PeakRssKb(child));
        if (!running || std::chrono::steady_clock::now() < nextFreeze) continue;
        if (::kill(child, SIGSTOP) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(pick(20, 400)));
        ::kill(child, SIGCONT);
        ++pauses;
        nextFreeze = std::chrono::steady_clock::now() + std::chrono::milliseconds(pick(50, 600));
    }
}

Outcome Run(const std::string& binary, const std::string& dir, const std::string& url, const Cycle& c,
            std::mt19937& random) {
    Outcome o;
    const std::string script = dir + "/script.jsonl", trace = dir + "/trace.jsonl", out = dir + "/out.txt";
    std::ofstream(script) << Script(c);
    std::filesystem::remove(trace);
    const std::string data = dir + "/data";
    // Each start draws its own advertisement fills and background sets.
    const std::string adsSeed = std::to_string(random() % 1000000 + 1), gameSeed = std::to_string(random() % 1000000 + 1);
    // Headless game time runs as fast as frames can be made, also while a download waits for the
    // disk or the game is frozen: the allowance is generous, a level lasts about two minutes.
    // Only async-signal-safe calls between fork and exec: the server's threads may hold locks.
    pid_t child = ::fork();
    if (child == 0) {
        // A group of its own: when a frozen game's group is orphaned the kernel hangs it up.
        ::setpgid(0, 0);
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(127);
        ::execl(binary.c_str(), binary.c_str(), "--headless", "--input", script.c_str(), "--trace", trace.c_str(),
                "--data-dir", data.c_str(), "--autoplay", "--max-seconds", "6000", "--ads-fill", "0.667", "--ads-seed", adsSeed.c_str(), "--seed", gameSeed.c_str(),
                "--content-url", url.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::atomic<bool> running{true};
    std::thread freezer(FreezeNowAndThen, child, std::ref(running), std::mt19937(random()), std::ref(o.pauses),
                        std::ref(o.peakRssKb));
    // Waits without reaping: until the freezer has stopped, the pid cannot pass to another process.
    // The peak is a high-water mark: its last reading, at most 10 ms before the end, holds it.
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
    running = false;
    freezer.join();
    int status = 0;
    ::waitpid(child, &status, 0);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    std::ifstream t(trace);
    for (std::string line; std::getline(t, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_object()) continue;
        const std::string ev = e.value("ev", "");
        if (ev == "panel" && e.value("name", "") == "ENDGAME" && e.value("open", false)) o.results = true;
        else if (ev == "payout") o.payouts += e.value("diamonds", 0L);
        else if (ev == "summary") o.balance = e.value("diamonds", -1L);
        else if (ev == "download" && e.value("state", "") == "error") ++o.downloadErrors;
        else if (ev == "ad" && e.value("event", "") == "load") ++o.adLoads;
        else if (ev == "ad" && e.value("event", "") == "failed") ++o.adLoadsFailed;
    }
    std::ifstream log(out);
    for (std::string line; std::getline(log, line);)
        if (line.find("LeakSanitizer") != std::string::npos) o.leaked = true;
    return o;
}

// A failed cycle's log and trace, kept beside the soak's folder for a look afterwards.
void Keep(const std::string& dir, int cycle) {
    std::error_code ec;
    for (const char* name : {"out.txt", "trace.jsonl", "script.jsonl"})
        std::filesystem::copy_file(dir + "/" + name, dir + "-cycle" + std::to_string(cycle) + "-" + name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 20;
    const std::string binary = argc > 3 ? argv[3] : std::string(ZUV_BINARY_DIR) + "/zuvstepper";
    std::string pattern = (std::filesystem::temp_directory_path() / "zuv-soak-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 2;
    const std::string dir = pattern;
    contentserver::ContentServer server(std::string(ZUV_BINARY_DIR) + "/content/server");
    if (server.Start() <= 0) {
        std::fprintf(stderr, "the content server cannot listen\n");
        return 2;
    }
    std::mt19937 random(seed);
    long booked = 0, firstRss = 0, lastRss = 0, maxRss = 0;
    int maxRssCycle = 0;
    std::string maxRssFault;
    int reached = 0, passed = 0, leaks = 0, failedRequests = 0, downloadErrors = 0, adLoads = 0, adFailures = 0,
        pauses = 0;
    int inconsistent = 0;
    auto started = std::chrono::steady_clock::now();

    for (int k = 0; k < cycles; ++k) {
        // Every cycle downloads its song: the cache of the last one is removed.
        for (int id = 2; id <= 3; ++id) std::filesystem::remove(dir + "/data/song_" + std::to_string(id));
        Cycle c;
        c.level = std::uniform_int_distribution<int>(2, 3)(random);
        // One request in five fails: the fifth, the tenth, ... The retry after it is served.
        c.failing = server.Requests() % 5 == 4;
        Fault fault = Fault::None;
        if (c.failing) {
            fault = kFaults[std::uniform_int_distribution<size_t>(0, std::size(kFaults) - 1)(random)];
            server.FailNextRequest(fault);
            ++failedRequests;
        }
        Outcome o = Run(binary, dir, server.BaseUrl(), c, random);
        booked += o.payouts;
        bool consistent = o.balance == booked;
        if (!consistent) ++inconsistent;
        if (o.results) ++reached;
        if (o.leaked) ++leaks;
        downloadErrors += o.downloadErrors;
        adLoads += o.adLoads;
        adFailures += o.adLoadsFailed;
        pauses += o.pauses;
        if (k == 0) firstRss = o.peakRssKb;
        lastRss = o.peakRssKb;
        if (o.peakRssKb > maxRss) {
            maxRss = o.peakRssKb;
            maxRssCycle = k;
            maxRssFault = contentserver::FaultName(fault);
        }
        bool ok = o.exitCode == 0 && o.results && consistent && !o.leaked && o.downloadErrors == (c.failing ? 1 : 0);
        if (ok) ++passed;
        else
            Keep(dir, k);
        if (!ok)
            std::fprintf(stderr, "cycle %d (level %d%s): exit %d, results %d, balance %ld of %ld booked, leak %d, download errors %d\n",
                         k, c.level, c.failing ? ", failing request" : "", o.exitCode, o.results, o.balance, booked,
                         o.leaked, o.downloadErrors);
        if ((k + 1) % 100 == 0)
            std::fprintf(stderr, "%d cycles, %d passed, peak RSS %ld KB\n", k + 1, passed, o.peakRssKb);
    }
    server.Stop();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("cycles %d, reached the results %d, passed %d; %.0f s\n", cycles, reached, passed, seconds);
    std::printf("game's peak RSS first %ld KB, last %ld KB, largest %ld KB (cycle %d, fault %s); leaks %d; "
                "this program's peak RSS %ld KB\n",
                firstRss, lastRss, maxRss, maxRssCycle, maxRssFault.c_str(), leaks, PeakRssKb(::getpid()));
    std::printf("requests %d, failed on purpose %d, download errors survived %d; ad loads %d, failed %d; freezes %d\n",
                server.Requests(), failedRequests, downloadErrors, adLoads, adFailures, pauses);
    std::printf("stored balance equals the payouts booked (%ld): %s (%d cycles off)\n", booked,
                inconsistent == 0 ? "yes" : "no", inconsistent);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return passed == cycles ? 0 : 1;
}
