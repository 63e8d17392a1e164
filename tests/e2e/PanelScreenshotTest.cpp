// Each panel that ends a run, in a real window under a virtual display, checked for its key pixels:
// the countdown and the continue button, the trophy and the close button, the earned and the empty
// stars, the score and the round buttons of the results.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/PixelBuffer.h"
#include "support/PixelCount.h"

using namespace zuv;
using zuv::test::CountPixels;
namespace fs = std::filesystem;

namespace {

// Plays a small generated map in the real game, has it save a picture of one panel, and counts the
// pixels of a given colour in chosen parts of that picture. Each PanelShot names the panel, the
// kind of map that leads to it and the regions to check. The colour tests are loose ranges rather
// than exact values, so shading and smoothed edges still count.
bool White(int r, int g, int b) { return r > 225 && g > 225 && b > 225; }
bool Green(int r, int g, int b) { return g > 160 && r < 120 && b < 160; }
bool Gold(int r, int g, int b) { return r > 220 && g > 140 && b < 90; }
bool Red(int r, int g, int b) { return r > 200 && g < 120 && b < 140; }
// The bounds on green keep cyan out: Blue takes 91 to 169, while Cyan needs more than 190.
bool Blue(int r, int g, int b) { return b > 200 && r < 120 && g > 90 && g < 170; }
bool Purple(int r, int g, int b) { return r > 110 && b > 200 && g < 120; }
// The upper bound on red keeps white out: 200, 210, 255 passes, 255, 255, 255 does not.
bool Pale(int r, int g, int b) { return r > 170 && g > 180 && b > 230 && r < 225; }
bool Cyan(int r, int g, int b) { return b > 200 && g > 190 && r < 140; }

// The corners are fractions of the picture, so 0.42 to 0.58 is a strip around the middle at any
// window size.
struct Region {
    const char* what;
    float x0, y0, x1, y1;
    zuv::test::PixelTest test;
    int atLeast;  // 0: none may pass
};

// The panel name is used for the screenshot option, the folder and the test name, and it stands
// unquoted in the shell command, so it should be plain letters.
struct PanelShot {
    const char* panel;
    const char* map;  // "miss": the fourth tile is out of reach; "win": every tile is in reach
    std::vector<Region> regions;
};

// GoogleTest finds this through the namespace of PanelShot and prints the panel name instead of
// the raw bytes of the parameter.
void PrintTo(const PanelShot& s, std::ostream* os) { *os << s.panel; }

class PanelScreenshot : public ::testing::TestWithParam<PanelShot> {};

// Writes six tiles 400 apart, at 0 to 2000. For a miss, the tile with index 3 lies at 2500
// sideways and 1200 forward. The stream closes on return, so the map is complete before the game
// opens it.
void WriteMap(const std::string& path, bool miss) {
    std::ofstream map(path);
    map << R"({"ListNote":[)";
    for (int i = 0; i < 6; ++i)
        map << (i ? "," : "") << R"({"type":1,"pos":[)" << (miss && i == 3 ? 2500 : 0) << "," << 400 * i
            << R"(,0],"numhide":0,"ismove":0})";
    map << "]}";
}

}  // namespace

TEST_P(PanelScreenshot, ShowsItsKeyParts) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const PanelShot& c = GetParam();
    std::string dir = (fs::temp_directory_path() / ("zuv_panelshot_" + std::string(c.panel) + "_" +
                                                    std::to_string(getpid())))
                          .string();
    fs::create_directories(dir);
    std::string shot = dir + "/shot.png", map = dir + "/map.json";
    WriteMap(map, std::string(c.map) == "miss");
    // xvfb-run -a looks for a free display number, so several of these tests can run side by side.
    // SDL is tied to that display, to software drawing and to silent audio, so neither a graphics
    // card nor a sound device is needed.
    std::string command = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 "
                          "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                          "xvfb-run -a -s '-screen 0 1280x1280x24' '" +
                          std::string(ZUV_BINARY_DIR) + "/zuvstepper' play-map --map '" + map +
                          "' --speed 1000 --autoplay --screenshot '" + shot + "' --screenshot-panel " + c.panel +
                          " --data-dir '" + dir + "/data' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    auto loaded = PixelBuffer::LoadPng(shot);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const PixelBuffer& p = *loaded;
    // Compares 9:16 without dividing: 1080 by 1920 gives 17280 on both sides.
    EXPECT_EQ(p.width * 16, p.height * 9) << "not the phone-shaped window";
    for (const Region& r : c.regions) {
        int n = CountPixels(p, r.x0, r.y0, r.x1, r.y1, r.test);
        if (r.atLeast > 0)
            EXPECT_GE(n, r.atLeast) << r.what;
        else
            EXPECT_EQ(n, 0) << r.what;
    }
    // A failed ASSERT returns before this and leaves the folder in place; a failed EXPECT does
    // not.
    fs::remove_all(dir);
}

// The lambda names each case after its panel, so the names must differ. On the miss map the run
// ends at the fourth tile, which is why the results show a golden first star and no gold at all in
// the place of the third.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelScreenshot,
    ::testing::Values(
        PanelShot{"CONTINUES",
                  "miss",
                  {{"the countdown number", 0.42f, 0.37f, 0.58f, 0.47f, White, 600},
                   {"the green continue button", 0.25f, 0.57f, 0.75f, 0.63f, Green, 3000},
                   {"the caption of the decline line", 0.3f, 0.66f, 0.7f, 0.72f, Pale, 300}}},
        PanelShot{"WINNER",
                  "win",
                  {{"the trophy", 0.38f, 0.25f, 0.62f, 0.38f, Gold, 1500},
                   {"the close button", 0.8f, 0.19f, 0.92f, 0.255f, Red, 1000},
                   {"the golden bonus button", 0.25f, 0.62f, 0.75f, 0.68f, Gold, 2000}}},
        PanelShot{"ENDGAME",
                  "miss",
                  {{"the earned first star", 0.17f, 0.28f, 0.33f, 0.37f, Gold, 1000},
                   {"no earned third star", 0.67f, 0.28f, 0.83f, 0.37f, Gold, 0},
                   {"the score", 0.42f, 0.45f, 0.58f, 0.52f, White, 500},
                   {"the payout", 0.45f, 0.56f, 0.7f, 0.62f, Cyan, 500},
                   {"the restart button", 0.26f, 0.76f, 0.44f, 0.86f, Blue, 2500},
                   {"the home button", 0.56f, 0.76f, 0.74f, 0.86f, Purple, 2500}}}),
    [](const auto& info) { return std::string(info.param.panel); });
