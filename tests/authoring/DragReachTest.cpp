// The map check's finger reach is the game's: one screen width of finger travel carries the ball as
// far as the check assumes, through the real ball, camera and drag.
#include <gtest/gtest.h>

#include "authoring/MapCheck.h"
#include "play/PlayFixture.h"

using namespace zuv;

class DragReachTest : public PlayFixture {};

TEST_F(DragReachTest, OneScreenWidthOfFingerMovesTheBallByTheScreenGain) {
    // Long jumps, so that the ball stays in the air while the finger crosses the screen.
    WriteMap(1, MapJson(StraightMap(6, 20000)));
    SpawnAndArm(1);
    ASSERT_TRUE(ball().isStartGame);
    const float w = static_cast<float>(Screen::width()), y = static_cast<float>(Screen::height()) * 0.3f;
    Headless::Pointer(Headless::Phase::Down, {w * 0.05f, y});  // the starting press takes the anchor
    Headless::Frame();
    ASSERT_TRUE(ball().isRunGame);
    Headless::Frames(30);  // ball and camera settle
    const float before = ball().transform().position().x;
    for (int step = 1; step <= 30; ++step) {
        Headless::Pointer(Headless::Phase::Move, {w * (0.05f + 0.03f * static_cast<float>(step)), y});
        Headless::Frame();
    }
    Headless::Frames(30);
    const float moved = ball().transform().position().x - before;
    // 0.9 of the screen's width.
    EXPECT_NEAR(moved, 0.9f * MapCheck::ScreenGain(), 0.01f * MapCheck::ScreenGain());
}
