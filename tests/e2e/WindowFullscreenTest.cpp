// F11 in a real window under a virtual display with no window manager: either true fullscreen (the
// whole canvas letterboxed into the screen, nothing cropped) or nothing, and the next F11 always
// brings the window back as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/GameRun.h"
#include "platform/render/PixelBuffer.h"
#include "support/PixelCount.h"
#include "support/TestSupport.h"

using namespace zuv;
using zuv::test::CountPixels;

namespace {

bool Lit(int r, int g, int b) { return r + g + b > 30; }
bool White(int r, int g, int b) { return r > 220 && g > 220 && b > 220; }

struct Case {
    const char* name;
    const char* flags;
    int presses;
    int width, height;  // the picture after them
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WindowFullscreen : public ::testing::TestWithParam<Case> {};

TEST_P(WindowFullscreen, F11GivesTheWholeScreenOrTheWindowBack) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const Case& c = GetParam();
    zuv::test::TempDir scratch;
    std::string script = R"({"after":{"ev":"ready","screen":"menu"}})" "\n";
    for (int k = 0; k < c.presses; ++k) script += R"({"delay":1,"key":"F11"})" "\n";
    script += R"({"delay":1,"quit":true})" "\n";
    std::string scriptFile = scratch.File("script.jsonl"), shot = scratch.File("shot.png");
    std::ofstream(scriptFile) << script;
    std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "
                          "xvfb-run -a -s '-screen 0 1280x1280x24' '" + e2e::Binary() + "' " + c.flags +
                          " --input '" + scriptFile + "' --screenshot '" + shot + "' --data-dir '" +
                          scratch.File("data") + "'";
    e2e::GameRun run = e2e::RunCommand(command, scratch.File("out.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto loaded = PixelBuffer::LoadPng(shot);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const PixelBuffer& p = *loaded;
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    if (p.width == p.height) {
        // The portrait canvas letterboxed: dark bars at the sides, the title whole at the top.
        EXPECT_EQ(CountPixels(p, 0, 0, 0.2f, 1, Lit), 0) << "the left bar";
        EXPECT_EQ(CountPixels(p, 0.8f, 0, 1, 1, Lit), 0) << "the right bar";
    }
    EXPECT_GT(CountPixels(p, 0.3f, 0.02f, 0.7f, 0.09f, White), 1000) << "the menu's title, not cropped";
}

INSTANTIATE_TEST_SUITE_P(
    Presses, WindowFullscreen,
    ::testing::Values(Case{"OncePressed", "--software", 1, 1280, 1280},
                      Case{"TwicePressed", "--software", 2, 540, 960},
                      Case{"ThreeTimesPressed", "--software", 3, 1280, 1280},
                      Case{"StartedFullscreenThenPressed", "--software --fullscreen", 1, 540, 960},
                      Case{"OnTheRenderThread", "", 2, 540, 960}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
