// The window options reach every command, before or after its name, and the frame statistics are
// written as benchmarks read them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Stats {
    std::string renderer;
    int rows = 0;
    bool peak = false;
    std::vector<double> songMs;  // the distance to the song clock, frames where the lock holds
    std::vector<int> rastersLocked;  // pictures rasterised so far, at those frames
};

Stats Read(const std::string& path) {
    Stats s;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# renderer ", 0) == 0) s.renderer = line.substr(11);
        else if (line.rfind("# peak_rss_kb ", 0) == 0) s.peak = std::atol(line.c_str() + 14) > 0;
        else if (!line.empty() && line[0] != '#' && line.rfind("frame,", 0) != 0) {
            ++s.rows;
            std::vector<std::string> cells;
            std::stringstream row(line);
            for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
            if (cells.size() > 8 && !cells[8].empty()) {
                s.songMs.push_back(std::atof(cells[8].c_str()));
                s.rastersLocked.push_back(std::atoi(cells[7].c_str()));
            }
        }
    }
    return s;
}

TEST(WindowFlags, SoftwareAndFrameStatsReachPlayMapAndRecord) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = fs::temp_directory_path() / ("zuv_windowflags_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string binary = std::string(ZUV_BINARY_DIR) + "/zuvstepper";
    const std::string prefix = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "
                               "xvfb-run -a -s '-screen 0 1280x1280x24' '" + binary + "' ";
    const std::string data = " --data-dir '" + (dir / "data").string() + "'";
    struct Case {
        const char* name;
        std::string args;  // with STATS where the file goes
    } cases[] = {
        {"before play-map", "--software --frame-stats STATS play-map --level 1 --frames 20" + data},
        {"after play-map", "play-map --level 1 --frames 20 --software --frame-stats STATS" + data},
        {"record", "record --level 1 --speed 700 --frames 20 --software --frame-stats STATS --out-dir '" +
                       (dir / "rec").string() + "'" + data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stats = (dir / (std::string(c.name) + ".csv")).string();
        std::string args = c.args;
        args.replace(args.find("STATS"), 5, "'" + stats + "'");
        const std::string command = prefix + args + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Stats s = Read(stats);
        EXPECT_EQ(s.renderer, "software");
        EXPECT_EQ(s.rows, 20);
        EXPECT_TRUE(s.peak);
    }
    fs::remove_all(dir);
}

// GL comes through EGL where there is one; where it cannot be loaded, through GLX, not the
// software rasteriser.
TEST(WindowFlags, AWindowDrawsWithGlWithOrWithoutEgl) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = fs::temp_directory_path() / ("zuv_egl_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char* egl : {"", "SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1 "}) {
        SCOPED_TRACE(egl);
        const std::string stats = (dir / "stats.csv").string();
        const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ") +
                                    egl + "xvfb-run -a -s '-screen 0 1280x1280x24' '" + std::string(ZUV_BINARY_DIR) +
                                    "/zuvstepper' --frame-stats '" + stats + "' play-map --level 1 --frames 10" +
                                    " --data-dir '" + (dir / "data").string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Stats s = Read(stats);
        EXPECT_EQ(s.renderer, "opengl");
        EXPECT_EQ(s.rows, 10);
    }
    fs::remove_all(dir);
}

// A run in a window with the dummy sound driver: game time keeps to the song clock, and no
// picture is rasterised once the run is under way.
TEST(WindowFlags, ARunInAWindowKeepsToTheSongClockAndRasterisesNothing) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = fs::temp_directory_path() / ("zuv_songlock_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string stats = (dir / "stats.csv").string();
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "
                                "xvfb-run -a -s '-screen 0 1280x1280x24' '" + std::string(ZUV_BINARY_DIR) +
                                "/zuvstepper' --frame-stats '" + stats + "' play-map --level 1 --autoplay --frames 480" +
                                " --data-dir '" + (dir / "data").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Stats s = Read(stats);
    ASSERT_GT(s.songMs.size(), 120u) << "the lock never held";
    // After its first second the lock keeps the ball on the song; the bound leaves room for a
    // shared machine's hiccups (bench_songlock measures the real figures).
    std::vector<double> settled(s.songMs.begin() + 60, s.songMs.end());
    std::sort(settled.begin(), settled.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_LT(std::fabs(settled[settled.size() * 9 / 10]), 20.0);
    EXPECT_EQ(s.rastersLocked.front(), s.rastersLocked.back()) << "pictures were rasterised during the run";
    fs::remove_all(dir);
}

}  // namespace
