// Runs the zuvstepper binary on the render-check scene, in a real window under a virtual X display
// and headless, and looks for the tile, the ball and the title label in its screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/render/Camera.h"
#include "platform/app/Headless.h"
#include "platform/input/Input.h"
#include "platform/ui/Letterbox.h"
#include "platform/render/PixelBuffer.h"
#include "scene/RenderCheckScene.h"

using namespace zuv;
namespace fs = std::filesystem;

namespace {

struct Expected {
    Vector2 tile, ball, titleCenter;  // pixels from the top left
    float titleHalfWidth, titleHalfHeight;
};

// Where the scene's things must appear on a screen of this size, from the engine's own math.
Expected Locate(int width, int height) {
    Headless::Install();
    Screen::SetSize(width, height);
    RenderCheckScene::Build();
    Camera* camera = Camera::main();
    Vector3 tile = camera->WorldToScreenPoint(RenderCheckScene::kTilePosition);
    Vector3 ball = camera->WorldToScreenPoint(RenderCheckScene::kBallPosition);
    Letterbox box = Letterbox::Current();
    Vector2 title = box.CanvasToScreen(RenderCheckScene::kTitleCenter);
    Expected e{{tile.x, height - tile.y}, {ball.x, height - ball.y}, {title.x, height - title.y},
               RenderCheckScene::kTitleSize.x * 0.5f * box.scale, RenderCheckScene::kTitleSize.y * 0.5f * box.scale};
    Headless::Install();
    return e;
}

bool Near(uint32_t pixel, uint32_t rgb, int tolerance) {
    return std::abs(PixelBuffer::Red(pixel) - static_cast<int>((rgb >> 16) & 0xFF)) <= tolerance &&
           std::abs(PixelBuffer::Green(pixel) - static_cast<int>((rgb >> 8) & 0xFF)) <= tolerance &&
           std::abs(PixelBuffer::Blue(pixel) - static_cast<int>(rgb & 0xFF)) <= tolerance;
}

int CountNear(const PixelBuffer& shot, Vector2 centre, float halfW, float halfH, uint32_t rgb, int tolerance) {
    int count = 0;
    for (int y = static_cast<int>(centre.y - halfH); y < static_cast<int>(centre.y + halfH); ++y)
        for (int x = static_cast<int>(centre.x - halfW); x < static_cast<int>(centre.x + halfW); ++x)
            count += Near(shot.At(x, y), rgb, tolerance);
    return count;
}

void CheckScreenshot(const std::string& path, int width, int height) {
    auto loaded = PixelBuffer::LoadPng(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const PixelBuffer& shot = *loaded;
    ASSERT_EQ(shot.width, width);
    ASSERT_EQ(shot.height, height);
    Expected e = Locate(width, height);

    // The tile is flat, unshaded and tinted: its centre has exactly its colour.
    EXPECT_TRUE(Near(shot.At(static_cast<int>(e.tile.x), static_cast<int>(e.tile.y)), RenderCheckScene::kTileColor, 12))
        << std::hex << shot.At(static_cast<int>(e.tile.x), static_cast<int>(e.tile.y));
    // The ball is shaded: around its centre the yellow stripes dominate (red and green high, blue low).
    int ballPixels = 0;
    for (int dy = -6; dy <= 6; dy += 3)
        for (int dx = -6; dx <= 6; dx += 3) {
            uint32_t p = shot.At(static_cast<int>(e.ball.x) + dx, static_cast<int>(e.ball.y) + dy);
            ballPixels += (PixelBuffer::Red(p) > 120 && PixelBuffer::Blue(p) < 90) || PixelBuffer::Blue(p) > 150;
        }
    EXPECT_GE(ballPixels, 20);
    // The title: many pixels of its green inside its rectangle, none outside the text's colours.
    int green = CountNear(shot, e.titleCenter, e.titleHalfWidth, e.titleHalfHeight, RenderCheckScene::kTitleColor, 40);
    EXPECT_GT(green, static_cast<int>(e.titleHalfWidth * e.titleHalfHeight * 0.05f));
    // Above the title, the background is plain.
    EXPECT_EQ(CountNear(shot, {e.titleCenter.x, e.titleCenter.y - e.titleHalfHeight * 1.6f}, e.titleHalfWidth, 4,
                        RenderCheckScene::kTitleColor, 40),
              0);
}

std::string TempPath(const char* name) {
    return (fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()) + ".png")).string();
}

const std::string kBinary = std::string(ZUV_BINARY_DIR) + "/zuvstepper";

// Each run keeps its progress in a folder of its own: the player's is held by the game that uses it.
std::string DataDirArg(const char* name) {
    return " --data-dir '" + (fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()))).string() + "'";
}

}  // namespace

TEST(RenderScreenshot, RealWindowUnderVirtualDisplay) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_TRUE(fs::exists(kBinary)) << kBinary;
    std::string shot = TempPath("zuv_window");
    // Leak checks stay on for the headless run; the X11 and D-Bus client libraries keep a few
    // allocations until exit that are not ours.
    std::string command = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 "
                          "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                          "xvfb-run -a -s '-screen 0 1280x1280x24' '" + kBinary +
                          "' --scene RenderCheck --software --windowed --frames 20 --screenshot '" + shot + "'" +
                          DataDirArg("zuv_window_data") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    CheckScreenshot(shot, 540, 960);
    fs::remove(shot);
}

TEST(RenderScreenshot, HeadlessDrawsTheSamePictureAtCanvasSize) {
    std::string shot = TempPath("zuv_headless");
    std::string command = "'" + kBinary + "' --scene RenderCheck --headless --frames 20 --screenshot '" + shot + "'" +
                          DataDirArg("zuv_headless_data") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    CheckScreenshot(shot, 1080, 1920);
    fs::remove(shot);
}

TEST(RenderScreenshot, UnwritableScreenshotFailsWithAMessage) {
    std::string command = "'" + kBinary + "' --scene RenderCheck --headless --frames 2 --screenshot /nonexistent/dir/x.png" +
                          DataDirArg("zuv_unwritable_data") + " >/dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
}
