// Start-up and long sessions of the whole game, measured on the real binary:
//   1. start-up to the interactive menu ({"ev":"ready","screen":"menu"}), headless and, when a
//      display is there (run under xvfb-run), in a window; goal: within 0.2 s of the designed waits
//      (splash 0.2 s + staged start 1.7 s + the overlay's fade 0.5 s = 2.4 s);
//   2. peak memory of a session that plays levels 1, 2 and 3 to their results and home; goal <= 150 MB;
//   3. 200 restart/home cycles headless, memory sampled at every cycle; goal: RSS growth <= 1 MB
//      after the first cycle.
//   bench_startup [--quick]
//   In a window too: SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1200x2000x24" build-release/bench_startup
//   (--quick: 20 cycles, no three levels in a window)
// Exits with 1 when a goal is missed.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kDesignedReady = 0.2 + 1.7 + 0.5;
constexpr double kReadySlack = 0.2;
constexpr double kPeakGoalMb = 150;
constexpr double kGrowthGoalMb = 1;

std::string binary;   // the game, beside this program
std::string scratch;  // a folder of our own

// One run of the game as a child process.
struct Child {
    pid_t pid = -1;
    std::string trace;

    Child(const std::string& script, const std::string& data, const std::string& options, bool headless) {
        std::string scriptFile = scratch + "/script.jsonl";
        trace = scratch + "/trace.jsonl";
        std::ofstream(scriptFile) << script;
        fs::remove(trace);
        std::string cmd = "exec '" + binary + "'" + (headless ? " --headless" : "") + " --input '" + scriptFile +
                          "' --trace '" + trace + "' --data-dir '" + data + "' " + options + " >/dev/null 2>&1";
        pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // Waits for the end; the exit code and the peak resident memory in MB.
    int Wait(double* peakMb = nullptr) {
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        if (peakMb) *peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    double RssMb() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
        return 0;
    }
};

std::vector<nlohmann::json> ReadTrace(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_discarded()) events.push_back(e);
    }
    return events;
}

std::string FreshData(const std::string& name) {
    std::string dir = scratch + "/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// [SECTION] 1. Start-up to the menu

constexpr const char* kQuitOnMenu = "{\"after\":{\"ev\":\"ready\",\"screen\":\"menu\"}}\n{\"quit\":true}\n";

bool StartUp(bool headless) {
    const int runs = 5;
    double worstWall = 0, worstGame = 0, sumWall = 0;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        Child game(kQuitOnMenu, FreshData("startup"), "", headless);
        // The trace is flushed every frame: the menu is ready when its line is there.
        double wall = -1;
        while (wall < 0) {
            std::ifstream in(game.trace);
            std::stringstream s;
            s << in.rdbuf();
            if (s.str().find("\"ev\":\"ready\",\"screen\":\"menu\"") != std::string::npos)
                wall = std::chrono::duration<double>(Clock::now() - t0).count();
            else if (waitpid(game.pid, nullptr, WNOHANG) == game.pid)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        game.Wait();
        double gameTime = -1;
        for (const auto& e : ReadTrace(game.trace))
            if (e["ev"] == "ready" && e["screen"] == "menu") gameTime = e["t"].get<double>();
        if (wall < 0 || gameTime < 0) {
            std::printf("start-up (%s): the menu never became ready\n", headless ? "headless" : "window");
            return false;
        }
        worstWall = std::max(worstWall, wall);
        worstGame = std::max(worstGame, gameTime);
        sumWall += wall;
    }
    // Headless the clock is fixed and runs ahead of the wall: the game time is what a player would
    // wait; in a window the wall time is, from the process's start.
    double measured = headless ? worstGame : worstWall;
    bool ok = measured <= kDesignedReady + kReadySlack;
    std::printf("start-up to the interactive menu (%s, %d runs): game time %.3f s, wall mean %.3f s, worst %.3f s"
                " (designed %.1f s, goal <= %.1f s): %s\n",
                headless ? "headless" : "window", runs, worstGame, sumWall / runs, worstWall, kDesignedReady,
                kDesignedReady + kReadySlack, ok ? "ok" : "MISSED");
    return ok;
}

// [SECTION] 2. Three levels

// Plays level `id` from the menu with autoplay to its results and back home.
std::string PlayToHome(int id) {
    std::string s;
    s += "{\"after\":{\"ev\":\"ready\",\"screen\":\"menu\"}}\n";
    s += "{\"click\":\"Level_" + std::to_string(id) + "/ButtonPlay\"}\n";
    s += "{\"after\":{\"ev\":\"panel\",\"name\":\"WINNER\",\"open\":true},\"delay\":1,\"click\":\"WINNER/ButtonXWin\"}\n";
    s += "{\"after\":{\"ev\":\"panel\",\"name\":\"ENDGAME\",\"open\":true},\"delay\":4,\"click\":\"ENDGAME/ButtonHome\"}\n";
    return s;
}

bool ThreeLevels(bool headless) {
    std::string data = FreshData("three");
    // Levels 2 and 3 from the cache, as after their first downloads.
    for (int id : {2, 3}) fs::copy_file(fs::path(binary).parent_path() / "content/server" / ("song_" + std::to_string(id)),
                                        fs::path(data) / ("song_" + std::to_string(id)));
    std::string script = PlayToHome(1) + PlayToHome(2) + PlayToHome(3) +
                         "{\"after\":{\"ev\":\"ready\",\"screen\":\"menu\"}}\n{\"quit\":true}\n";
    Child game(script, data, "--autoplay --ads-fill 0 --max-seconds 3000", headless);
    double peak = 0;
    int code = game.Wait(&peak);
    bool ok = code == 0 && peak <= kPeakGoalMb;
    std::printf("peak memory of a session playing levels 1, 2 and 3 (%s): %.1f MB (goal <= %.0f MB), exit %d: %s\n",
                headless ? "headless" : "window, in real time", peak, kPeakGoalMb, code, ok ? "ok" : "MISSED");
    return ok;
}

// [SECTION] 3. Restart and home cycles

// One cycle: the run starts, the ball misses, the offer is declined, and the results panel
// restarts the level (odd cycles) or goes home and the level is played again (even ones). A return
// home counts towards the rate prompt, which opens on the 3rd return, then 4, 5, ... returns later;
// the player answers it with "later".
struct CycleScript {
    int returns = 0, target = 3;

    std::string Cycle(int k) {
        std::string s;
        s += "{\"after\":{\"ev\":\"ready\",\"screen\":\"run\"},\"pointer\":\"down\",\"x\":100,\"y\":600}\n";
        s += "{\"after\":{\"ev\":\"landing\",\"hit\":false},\"pointer\":\"up\",\"x\":100,\"y\":600}\n";
        s += "{\"after\":{\"ev\":\"panel\",\"name\":\"CONTINUES\",\"open\":true},\"delay\":0.5,\"click\":\"CONTINUES/Button_Nothank\"}\n";
        if (k % 2) {
            s += "{\"after\":{\"ev\":\"panel\",\"name\":\"ENDGAME\",\"open\":true},\"delay\":4,\"click\":\"ENDGAME/ButtonRestart\"}\n";
            return s;
        }
        s += "{\"after\":{\"ev\":\"panel\",\"name\":\"ENDGAME\",\"open\":true},\"delay\":4,\"click\":\"ENDGAME/ButtonHome\"}\n";
        if (++returns >= target) {
            returns = 0;
            ++target;
            s += "{\"after\":{\"ev\":\"panel\",\"name\":\"RATE\",\"open\":true},\"delay\":1,\"click\":\"RATE/RateMove/Button_RateLater\"}\n";
            s += "{\"after\":{\"ev\":\"panel\",\"name\":\"RATE\",\"open\":false},\"delay\":1,\"click\":\"Level_1/ButtonPlay\"}\n";
        } else {
            s += "{\"after\":{\"ev\":\"ready\",\"screen\":\"menu\"},\"click\":\"Level_1/ButtonPlay\"}\n";
        }
        return s;
    }
};

bool Cycles(int count) {
    std::string script = "{\"after\":{\"ev\":\"ready\",\"screen\":\"menu\"},\"click\":\"Level_1/ButtonPlay\"}\n";
    CycleScript cycles;
    for (int k = 1; k <= count; ++k) script += cycles.Cycle(k);
    script += "{\"after\":{\"ev\":\"ready\",\"screen\":\"run\"},\"quit\":true}\n";
    Child game(script, FreshData("cycles"), "--ads-fill 0 --max-seconds 100000", true);
    // Headless cycles outrun any sampling of one per cycle: RSS is sampled all along and tagged
    // with the number of runs begun so far (the "ready run" lines of the trace).
    std::vector<std::pair<size_t, double>> rss;
    while (waitpid(game.pid, nullptr, WNOHANG) == 0) {
        std::ifstream in(game.trace);
        size_t ready = 0;
        for (std::string line; std::getline(in, line);) ready += line.find("\"screen\":\"run\"") != std::string::npos;
        if (double mb = game.RssMb(); mb > 0) rss.push_back({ready, mb});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int status = 0;
    waitpid(game.pid, &status, 0);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    size_t runs = 0;
    for (const auto& e : ReadTrace(game.trace)) runs += e["ev"] == "ready" && e["screen"] == "run";
    // After the first cycle: from the second run on.
    double first = 0, peakAfter = 0, last = rss.empty() ? 0 : rss.back().second;
    for (const auto& [ready, mb] : rss) {
        if (ready == 2 && first == 0) first = mb;
        if (ready >= 2) peakAfter = std::max(peakAfter, mb);
    }
    if (first == 0) {
        std::printf("restart/home cycles: no sample after the first cycle, exit %d: MISSED\n", code);
        return false;
    }
    double growth = peakAfter - first;
    bool ok = code == 0 && growth <= kGrowthGoalMb && runs == static_cast<size_t>(count) + 1;
    std::printf("%d restart/home cycles: RSS after the first %.2f MB, highest later %.2f MB, last %.2f MB,"
                " growth %.2f MB (goal <= %.0f MB), %zu samples, runs %zu, exit %d: %s\n",
                count, first, peakAfter, last, growth, kGrowthGoalMb, rss.size(), runs, code, ok ? "ok" : "MISSED");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    binary = (fs::absolute(fs::path(argv[0])).parent_path() / "zuvstepper").string();
    char pattern[] = "/tmp/zuv_bench_startup_XXXXXX";
    scratch = mkdtemp(pattern);
    bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const bool window = std::getenv("DISPLAY") != nullptr;
    bool ok = StartUp(true);
    if (window)
        ok &= StartUp(false);
    else
        std::printf("start-up in a window: skipped (no display; run under xvfb-run)\n");
    ok &= ThreeLevels(true);
    // In a window the levels play in real time: about seven minutes.
    if (window && !quick) ok &= ThreeLevels(false);
    ok &= Cycles(quick ? 20 : 200);
    fs::remove_all(scratch);
    return ok ? 0 : 1;
}
