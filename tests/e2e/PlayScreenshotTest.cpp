// A run in progress, in a real window under a virtual display: the screenshot shows the lane with
// its tiles, the ball and the score.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/render/PixelBuffer.h"
#include "support/PixelCount.h"

using namespace zuv;
using zuv::test::CountPixels;
namespace fs = std::filesystem;

namespace {

bool White(int r, int g, int b) { return r > 225 && g > 225 && b > 225; }
bool Grey(int r, int g, int b) { return std::abs(r - g) < 16 && std::abs(g - b) < 16 && r > 120; }
// Tile tops glow: bright and strongly coloured, in every palette.
bool Glowing(int r, int g, int b) {
    int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    return hi > 200 && hi - lo > 90;
}

TEST(PlayScreenshot, ARunInProgressInAWindow) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::string dir = (fs::temp_directory_path() / ("zuv_playshot_" + std::to_string(getpid()))).string();
    fs::create_directories(dir);
    std::string shot = dir + "/shot.png", trace = dir + "/trace.jsonl";
    std::string command = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 "
                          "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                          "xvfb-run -a -s '-screen 0 1280x1280x24' '" +
                          std::string(ZUV_BINARY_DIR) + "/zuvstepper' play-map --level 1 --autoplay --frames 300 " +
                          "--screenshot '" + shot + "' --trace '" + trace + "' --data-dir '" + dir + "/data' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // The run was under way when the picture was taken.
    int score = 0;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line);
        if (e["ev"] == "score") score = e["value"];
    }
    EXPECT_GE(score, 1);

    auto loaded = PixelBuffer::LoadPng(shot);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const PixelBuffer& p = *loaded;
    EXPECT_GT(CountPixels(p, 0.35f, 0.04f, 0.65f, 0.18f, White), 150) << "no score label at the top";
    // A window's frames follow the clock, which a busy machine stretches: the picture may come later
    // in the run, when the tiles have led the ball to one side. The box spans the lane.
    EXPECT_GT(CountPixels(p, 0.05f, 0.35f, 0.95f, 0.75f, Grey), 400) << "no ball on the lane";
    EXPECT_GT(CountPixels(p, 0.2f, 0.25f, 0.8f, 1.0f, Glowing), 300) << "no glowing tiles";
    // The road: the lane's middle differs from the ground at the sides.
    EXPECT_GT(CountPixels(p, 0.0f, 0.3f, 1.0f, 1.0f, [](int r, int g, int b) { return r + g + b > 60; }), 2000)
        << "no road or ground drawn";
    fs::remove_all(dir);
}

}  // namespace
