// The level tab in a real window under a virtual display, on a fresh install and with some levels
// won and bought: the pictures are checked where the stars, the play and buy buttons and the
// selected tab must be.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/io/KeyValueStore.h"
#include "platform/render/PixelBuffer.h"
#include "support/PixelCount.h"

using namespace zuv;
using zuv::test::CountPixels;
namespace fs = std::filesystem;

namespace {

bool Gold(int r, int g, int b) { return r > 220 && g > 160 && g < 230 && b < 140; }
bool Green(int r, int g, int b) { return g > 140 && r < 130 && g > b + 20; }
bool Violet(int r, int g, int b) { return b > 150 && r > 40 && r < 150 && g < 120; }
// The selected tab's light and icon; the others are grey-blue.
bool Cyan(int r, int g, int b) { return g > 180 && b > 220 && r < 170; }
bool White(int r, int g, int b) { return r > 220 && g > 220 && b > 220; }

// The level list's geometry on the 1080 x 1920 canvas, as fractions of the picture.
float EntryY(int id) { return (491.0f + 252.0f * static_cast<float>(id - 1)) / 1920.0f; }
float StarsY(int id) { return EntryY(id) + 66.0f / 1920; }
float StarX(int k) { return (296.0f + 68.0f * static_cast<float>(k)) / 1080; }  // left edge of star k
constexpr float kButtonX0 = 0.75f, kButtonX1 = 0.92f;
constexpr float kRow = 0.012f;  // half the height of a sampled strip

int GoldStars(const PixelBuffer& p, int id) {
    int stars = 0;
    for (int k = 0; k < 3; ++k)
        stars += CountPixels(p, StarX(k) + 0.01f, StarsY(id) - kRow, StarX(k) + 0.045f, StarsY(id) + kRow, Gold) > 20;
    return stars;
}
bool PlayButton(const PixelBuffer& p, int id) {
    return CountPixels(p, kButtonX0, EntryY(id) - kRow, kButtonX1, EntryY(id) + kRow, Green) > 200;
}
bool BuyButton(const PixelBuffer& p, int id) {
    float y = EntryY(id) - 40.0f / 1920;
    return CountPixels(p, kButtonX0, y - kRow, kButtonX1, y + kRow, Violet) > 150;
}

PixelBuffer Shoot(const std::string& dir, const std::map<std::string, int32_t>& progress) {
    fs::create_directories(dir + "/data");
    if (!progress.empty()) {
        KeyValueStore::OpenAt(dir + "/data/progress.db");
        for (const auto& [key, value] : progress) KeyValueStore::Instance().SetInt(key, value);
        KeyValueStore::OpenAt(dir + "/spare.db");  // the game opens the file on its own
    }
    std::string shot = dir + "/menu.png";
    std::string command = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 "
                          "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                          "xvfb-run -a -s '-screen 0 1280x1280x24' '" +
                          std::string(ZUV_BINARY_DIR) + "/zuvstepper' --scene Menu --frames 90 --screenshot '" +
                          shot + "' --data-dir '" + dir + "/data' > '" + dir + "/out.txt' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    auto loaded = PixelBuffer::LoadPng(shot);
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
    return loaded.ok() ? std::move(*loaded) : PixelBuffer{};
}

class MenuScreenshot : public testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
        dir = (fs::temp_directory_path() / ("zuv_menushot_" + std::to_string(getpid()))).string();
        fs::remove_all(dir);
    }
    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(dir, ec);  // kept for a look when something is off
    }
    void CommonParts(const PixelBuffer& p) {
        EXPECT_GT(CountPixels(p, 0.2f, 0.02f, 0.8f, 0.08f, White), 400) << "no title";
        EXPECT_GT(CountPixels(p, 0.04f, 0.87f, 0.3f, 0.93f, Cyan), 200) << "the Songs tab is not shown selected";
        EXPECT_LT(CountPixels(p, 0.38f, 0.87f, 0.62f, 0.93f, Cyan), 200) << "the Balls tab is shown selected";
    }
    std::string dir;
};

TEST_F(MenuScreenshot, FreshInstall) {
    PixelBuffer p = Shoot(dir, {});
    ASSERT_GT(p.width, 0);
    CommonParts(p);
    for (int id = 1; id <= 5; ++id) {
        SCOPED_TRACE("level " + std::to_string(id));
        EXPECT_EQ(GoldStars(p, id), 0);
        EXPECT_EQ(PlayButton(p, id), id <= 3);
        EXPECT_EQ(BuyButton(p, id), id > 3);
    }
}

TEST_F(MenuScreenshot, SomeLevelsWonAndBought) {
    PixelBuffer p = Shoot(dir, {{"KEY_OPENGAME", 1001}, {"KEY_VERRATE", 1}, {"KEY_TARGETSHOWRATE", 3},
                                {"KEY_ITEM0", 1}, {"KEY_LEVEL_SELECTED", 2}, {"KEY_LEVEL1", 1},
                                {"KEY_LEVEL2", 1}, {"KEY_LEVEL3", 1}, {"KEY_LEVEL4", 1},
                                {"KEY_LEVEL_STAR1", 3}, {"KEY_LEVEL_STAR2", 2}, {"KEY_LEVEL_STAR3", 1},
                                {"KEY_LEVEL_STAR4", 3}, {"KEY_STAR", 9}, {"KEY_DIAMOND", 1234}});
    ASSERT_GT(p.width, 0);
    CommonParts(p);
    const int stars[] = {3, 2, 1, 3, 0};
    for (int id = 1; id <= 5; ++id) {
        SCOPED_TRACE("level " + std::to_string(id));
        EXPECT_EQ(GoldStars(p, id), stars[id - 1]);
        EXPECT_EQ(PlayButton(p, id), id <= 4) << "level 4 was bought";
        EXPECT_EQ(BuyButton(p, id), id == 5);
    }
    // The totals: the star counter and the diamond counter show digits.
    EXPECT_GT(CountPixels(p, 0.1f, 0.11f, 0.27f, 0.15f, White), 40);
    EXPECT_GT(CountPixels(p, 0.37f, 0.11f, 0.55f, 0.15f, White), 100);
}

}  // namespace
