// The window options reach every command, before or after its name, and the frame statistics are
// written as benchmarks read them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Stats {
    std::string renderer;
    int rows = 0;
    bool peak = false;
};

Stats Read(const std::string& path) {
    Stats s;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# renderer ", 0) == 0) s.renderer = line.substr(11);
        else if (line.rfind("# peak_rss_kb ", 0) == 0) s.peak = std::atol(line.c_str() + 14) > 0;
        else if (!line.empty() && line[0] != '#' && line.rfind("frame,", 0) != 0) ++s.rows;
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

}  // namespace
