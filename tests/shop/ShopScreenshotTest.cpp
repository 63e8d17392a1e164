// The shop tab and the settings tab with the credits open, in a real window under a virtual
// display: every skin's ball is drawn in its entry, one entry carries the in-use mark, and the
// credits show their two lines with the names in green.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/Headless.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/io/KeyValueStore.h"
#include "platform/ui/Letterbox.h"
#include "platform/render/PixelBuffer.h"
#include "platform/ui/CanvasTree.h"
#include "scene/BallSkins.h"
#include "scene/ShopCheckScene.h"
#include "support/TestSupport.h"

using namespace zuv;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 540, kHeight = 960;  // the window's default size

struct Box {
    float x0, y0, x1, y1;  // screen pixels from the top left
};

// Where each named element of the scene lies on a window of the default size, from the same
// layout code the game runs.
std::vector<Box> Locate(int tab, bool credits, const std::vector<std::string>& suffixes) {
    test::TempDir store;
    Headless::Install();
    KeyValueStore::OpenAt(store.File("progress.db"));
    Screen::SetSize(kWidth, kHeight);
    scene::ShopCheckScene::Build(tab, credits);
    Headless::Frame();
    std::vector<UiNode> nodes;
    CanvasTree::Build(nodes);
    Letterbox box = Letterbox::Current();
    std::vector<Box> found;
    for (const std::string& suffix : suffixes) {
        Box b{-1, -1, -1, -1};
        for (const UiNode& node : nodes) {
            std::string path = node.object->name();
            for (Transform* p = node.object->transform().parent(); p; p = p->parent()) path = p->gameObject()->name() + "/" + path;
            if (!path.ends_with(suffix)) continue;
            Vector2 c[4];
            CanvasTree::Corners(node, c);
            Vector2 lo = box.CanvasToScreen(c[0]), hi = box.CanvasToScreen(c[2]);
            b = {lo.x, kHeight - hi.y, hi.x, kHeight - lo.y};
            break;
        }
        found.push_back(b);
    }
    Engine::Get().Reset();
    return found;
}

std::string Shoot(const char* sceneName, const std::string& dir) {
    std::string shot = dir + "/" + sceneName + ".png";
    std::string command = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 "
                          "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                          "xvfb-run -a -s '-screen 0 1280x1280x24' '" +
                          std::string(ZUV_BINARY_DIR) + "/zuvstepper' --software --windowed --scene " + sceneName +
                          " --frames 20 --screenshot '" + shot + "' --data-dir '" + dir + "/data' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return shot;
}

template <class Test>
int Count(const PixelBuffer& shot, const Box& b, Test test) {
    int n = 0;
    for (int y = static_cast<int>(b.y0); y < static_cast<int>(b.y1); ++y)
        for (int x = static_cast<int>(b.x0); x < static_cast<int>(b.x1); ++x) {
            uint32_t p = shot.At(x, y);
            n += test(PixelBuffer::Red(p), PixelBuffer::Green(p), PixelBuffer::Blue(p));
        }
    return n;
}

auto Near(uint32_t rgb, int tolerance) {
    return [rgb, tolerance](int r, int g, int b) {
        return std::abs(r - static_cast<int>(rgb >> 16 & 0xFF)) <= tolerance &&
               std::abs(g - static_cast<int>(rgb >> 8 & 0xFF)) <= tolerance &&
               std::abs(b - static_cast<int>(rgb & 0xFF)) <= tolerance;
    };
}

// The mean colour of the middle of a box.
std::array<double, 3> Mean(const PixelBuffer& shot, const Box& b) {
    std::array<double, 3> sum{};
    int n = 0;
    float mx = (b.x1 - b.x0) * 0.3f, my = (b.y1 - b.y0) * 0.3f;
    for (int y = static_cast<int>(b.y0 + my); y < static_cast<int>(b.y1 - my); ++y)
        for (int x = static_cast<int>(b.x0 + mx); x < static_cast<int>(b.x1 - mx); ++x, ++n) {
            uint32_t p = shot.At(x, y);
            sum[0] += PixelBuffer::Red(p), sum[1] += PixelBuffer::Green(p), sum[2] += PixelBuffer::Blue(p);
        }
    for (double& s : sum) s /= std::max(n, 1);
    return sum;
}

class ShopScreenshot : public testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    }
    test::TempDir dir;
};

}  // namespace

TEST_F(ShopScreenshot, TheShopTabShowsEveryBallAndOneInUse) {
    const size_t skins = scene::BallSkins().size();
    std::vector<std::string> names;
    for (size_t k = 0; k < skins; ++k) {
        names.push_back("Ball_" + std::to_string(k) + "/Preview");
        names.push_back("Ball_" + std::to_string(k) + "/ButtonAds");
    }
    names.push_back("Ball_0/ButtonEquip/Badge");
    std::vector<Box> at = Locate(1, false, names);
    auto loaded = PixelBuffer::LoadPng(Shoot(scene::ShopCheckScene::kShopTab, dir.path));
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const PixelBuffer& shot = *loaded;
    ASSERT_EQ(shot.width, kWidth);

    std::vector<std::array<double, 3>> balls;
    for (size_t k = 0; k < skins; ++k) {
        const Box& preview = at[2 * k];
        ASSERT_GT(preview.x1, preview.x0) << "entry " << k << " is not laid out";
        ASSERT_GE(preview.y0, 0);
        ASSERT_LE(preview.y1, kHeight);
        // The ball covers most of its preview, away from the card's own colour.
        int ball = Count(shot, preview, [](int r, int g, int b) { return !Near(0x1E2547, 28)(r, g, b); });
        EXPECT_GT(ball, (preview.x1 - preview.x0) * (preview.y1 - preview.y0) * 0.55f) << "entry " << k;
        balls.push_back(Mean(shot, preview));
        // Locked entries show their orange unlock button; entry 0 is in use and has none.
        int orange = Count(shot, at[2 * k + 1], Near(0xFF8C00, 40));
        if (k == 0)
            EXPECT_EQ(at[1].x0, -1) << "entry 0's advertisement button is gone";
        else
            EXPECT_GT(orange, 200) << "entry " << k;
    }
    EXPECT_GT(Count(shot, at.back(), Near(0x39C06B, 30)), 300) << "entry 0 carries the green in-use badge";
    // Every ball looks different from every other.
    for (size_t i = 0; i < balls.size(); ++i)
        for (size_t j = i + 1; j < balls.size(); ++j) {
            double d = std::fabs(balls[i][0] - balls[j][0]) + std::fabs(balls[i][1] - balls[j][1]) +
                       std::fabs(balls[i][2] - balls[j][2]);
            EXPECT_GT(d, 25) << "balls " << i << " and " << j;
        }
}

TEST_F(ShopScreenshot, TheCreditsShowTwoLinesWithTheNamesInGreen) {
    std::vector<Box> at = Locate(2, true, {"CREDIT/Box/ContentCredit", "CREDIT/Box/ButtonCreditHide"});
    auto loaded = PixelBuffer::LoadPng(Shoot(scene::ShopCheckScene::kSettingsCredits, dir.path));
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const PixelBuffer& shot = *loaded;
    const Box& text = at[0];
    ASSERT_GT(text.x1, text.x0);
    auto green = [](int r, int g, int b) { return g > 90 && g > r + 50 && g > b + 50; };
    auto ink = [](int r, int g, int b) { return r < 70 && g < 70 && b < 110; };
    // Rows of the label that hold green, and rows that hold dark ink: two bands each, one per line.
    auto bands = [&](auto test) {
        int count = 0;
        bool inside = false;
        for (int y = static_cast<int>(text.y0); y < static_cast<int>(text.y1); ++y) {
            bool hit = Count(shot, {text.x0, static_cast<float>(y), text.x1, static_cast<float>(y + 1)}, test) > 0;
            count += hit && !inside;
            inside = hit;
        }
        return count;
    };
    EXPECT_EQ(bands(green), 2) << "one green name on each line";
    EXPECT_EQ(bands(ink), 2) << "two lines of text";
    EXPECT_GT(Count(shot, at[1], Near(0x2563D9, 30)), 300) << "the close button";
}
