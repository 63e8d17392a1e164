// The card as drawn: the promotion art fills the canvas, the countdown sits at the top right and
// the close button takes its place when the advertisement has run.
#include "AdsFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/render/Camera.h"
#include "platform/render/Offscreen.h"
#include "platform/render/PixelBuffer.h"
#include "support/PixelCount.h"
#include "platform/render/Renderer.h"

namespace zuv::test {
using zuv::test::CountPixels;

namespace {

constexpr int kWidth = 270, kHeight = 480;  // a quarter of the canvas

// Draws the scene into an offscreen target and reads the picture back through a PNG file, so the
// tests can count pixels by colour.
struct AdCardPicture : AdsFixture {
    std::unique_ptr<Offscreen> target;
    std::unique_ptr<Renderer> renderer;
    std::string shotPath;

    void SetUp() override {
        AdsFixture::SetUp();
        // The size is set to that of the target after the base set-up has installed the headless
        // platform.
        Screen::SetSize(kWidth, kHeight);
        auto made = Offscreen::Create(kWidth, kHeight);
        ASSERT_TRUE(made.ok()) << made.error().message;
        target = std::move(*made);
        renderer = std::make_unique<Renderer>(target->renderer());
        // Pure green stands for the game behind the card; any pixel of it left in a shot means the
        // card has a gap.
        GameObject::Create("Camera")->AddComponent<Camera>()->backgroundColor = Color::RGB(0x00FF00);
        // The process id keeps test processes running at the same time from writing the same file.
        shotPath = (std::filesystem::temp_directory_path() / ("zuv_adcard_" + std::to_string(getpid()) + ".png")).string();
    }
    void TearDown() override {
        // The renderer was made from the target's renderer, so it is released while the target
        // still exists.
        renderer.reset();
        AdsFixture::TearDown();
        // Setting ZUV_KEEP_SHOTS to any value keeps the picture for inspection.
        if (!std::getenv("ZUV_KEEP_SHOTS")) std::filesystem::remove(shotPath);
    }
    PixelBuffer Shot() {
        // The frame is drawn and saved before Present. A failed save or load is reported as a test
        // failure, and an empty buffer is returned.
        renderer->Draw();
        EXPECT_TRUE(renderer->SaveScreenshot(shotPath).ok());
        target->Present();
        auto loaded = PixelBuffer::LoadPng(shotPath);
        EXPECT_TRUE(loaded.ok());
        return loaded.ok() ? *loaded : PixelBuffer{};
    }
};

// An exact match, since the backdrop is a flat colour; the other three tests use ranges to allow
// for shading and smoothed edges.
bool Backdrop(int r, int g, int b) { return r == 0 && g == 255 && b == 0; }
bool White(int r, int g, int b) { return r > 220 && g > 220 && b > 220; }
bool DeepPurple(int r, int g, int b) { return r < 60 && g < 30 && b > 25 && b < 90; }
bool Pink(int r, int g, int b) { return r > 200 && g < 140 && b > 120; }

TEST_F(AdCardPicture, TheArtCoversTheGameAndTheCloseButtonFollowsTheCountdown) {
    AdSettings s = QuickAds();
    // With the Player viewer the card waits for a click, so it is still up for the second shot
    // after the countdown ends.
    s.viewer = AdViewer::Player;
    s.show = 1;
    Start(s);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    ads->ShowReward_Continues();
    Headless::Frame();
    PixelBuffer running = Shot();
    // The four numbers are fractions of the picture: left, top, right, bottom. The strip down to
    // 0.06 is about 29 of 480 rows, some 7,800 pixels, of which over 1,000 must be dark purple.
    EXPECT_EQ(CountPixels(running, 0, 0, 1, 1, Backdrop), 0) << "the game shows through";
    EXPECT_GT(CountPixels(running, 0, 0, 1, 0.06f, DeepPurple), 1000) << "no night sky at the top";
    EXPECT_GT(CountPixels(running, 0, 0.97f, 1, 1, Pink), 300) << "no sunset at the bottom";
    EXPECT_GT(CountPixels(running, 0.55f, 0, 1, 0.06f, White), 20) << "no countdown at the top right";
    EXPECT_GT(CountPixels(running, 0.2f, 0.12f, 0.8f, 0.2f, White), 100) << "no title";

    // 1.2 s takes the advertisement past its 1 s run, when the close cross replaces the countdown.
    RunSeconds(1.2);
    PixelBuffer over = Shot();
    EXPECT_GT(CountPixels(over, 0.87f, 0.01f, 0.99f, 0.07f, White), 10) << "no close cross at the top right";
    EXPECT_GT(CountPixels(over, 0.1f, 0.7f, 0.9f, 0.8f, White), 100) << "no reward line";
}

}  // namespace
}  // namespace zuv::test
