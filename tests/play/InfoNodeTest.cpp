/*
 * Exercises single tiles: the strike that presses and releases the top, the star, the sideways
 * sway, the slide into place and the reset at a restart. Most tests arm a level and then call the
 * tile's methods directly, without starting a run, so no landing interferes with the timing. Times
 * are measured in game time, which moves on as the tests step frames.
 */
#include <cmath>

#include "PlayFixture.h"

using namespace zuv;

using InfoNodeTest = PlayFixture;

TEST_F(InfoNodeTest, StrikeTimeline) {
    WriteMap(1, MapJson(StraightMap(8)));
    SpawnAndArm(1);
    InfoNode& t = info(2);
    double start = Time::time();
    t.ShakeDown();
    EXPECT_TRUE(t.NodeShake->gameObject()->activeSelf());
    EXPECT_TRUE(t.ParHit->isPlaying());
    // Runs frames up to a time counted from the strike, not from the last call. The 1e-9 keeps
    // rounding in the summed frame times from costing an extra frame.
    auto at = [&](double s) {
        while (Time::time() - start < s - 1e-9) Headless::Frame();
    };
    at(0.15);
    EXPECT_NEAR(t.NodeOn->position().z, 50.0f, 0.01f);
    at(0.2);
    EXPECT_GT(t.NodeOn->position().z, 0.0f);
    EXPECT_LT(t.NodeOn->position().z, 50.0f);
    // Press and release take 0.15 s each, so the top is back at about 0.30 s; the rest is room for
    // the frame that finishes it.
    at(0.317);
    EXPECT_NEAR(t.NodeOn->position().z, 0.0f, 0.01f);
    EXPECT_FALSE(t.isShakeDown);
    // The tile vanishes 0.5 s after the release, at about 0.80 s, so 0.75 and 0.85 lie on either
    // side.
    at(0.75);
    EXPECT_TRUE(t.gameObject()->activeSelf());
    at(0.85);
    EXPECT_FALSE(t.gameObject()->activeSelf());
    EXPECT_FALSE(t.NodeShake->gameObject()->activeSelf());
}

TEST_F(InfoNodeTest, SecondStrikeDuringThePressReleasesAtOnceAndPressesAgainWithoutFlash) {
    WriteMap(1, MapJson(StraightMap(8)));
    SpawnAndArm(1);
    InfoNode& t = info(0);
    double start = Time::time();
    t.ShakeDown();
    Headless::Frames(2);
    // Stopped by hand, so that the check below can tell whether the further press starts the
    // particles again.
    t.ParHit->Stop();
    t.ShakeDown();  // the release, at once
    EXPECT_FALSE(t.isShakeDown);
    while (Time::time() - start < 0.15 - 1e-9) Headless::Frame();
    Headless::Frame();  // the first press completes: a further press without flash or particles
    EXPECT_TRUE(t.isShakeDown);
    EXPECT_FALSE(t.ParHit->isPlaying());
    // The tile vanishes 0.5 s after the first release completed (0.15 s after it began).
    double releaseDone = start + 2 * Headless::frameSeconds() + 0.15;
    while (t.gameObject()->activeSelf() && Time::time() - start < 2) Headless::Frame();
    // The release begins two frames in, takes 0.15 s, and the tile goes 0.5 s later; the tolerance
    // allows for steps of whole frames.
    EXPECT_NEAR(Time::time(), releaseDone + 0.5, 2 * Headless::frameSeconds());
}

TEST_F(InfoNodeTest, StarTileAddsOneStarPerPress) {
    WriteMap(1, MapJson(StraightMap(3)));
    SpawnAndArm(1);
    InfoNode& star = info(1);  // 3 tiles: stars on 1, 2, 2
    ASSERT_TRUE(star.isPlusStar);
    star.ShakeDown();
    EXPECT_EQ(screen().iStar, 1);
    EXPECT_FALSE(star.StarLine->activeSelf());
    EXPECT_TRUE(star.ParStarLine->gameObject()->activeSelf());
    // The star line and its particles trade places for a while; 2.1 s is enough for both to change
    // back.
    Headless::RunSeconds(2.1);
    EXPECT_FALSE(star.ParStarLine->gameObject()->activeSelf());
    EXPECT_TRUE(star.StarLine->activeSelf());
}

TEST_F(InfoNodeTest, SwayFollowsGameTimeAndSpeed) {
    auto map = StraightMap(6);
    // The recorded x of -90 has no part in the sway, which is centred on 0.
    map[2] = {-90, 1000, 0, 1, 1};
    WriteMap(1, MapJson(map));
    SpawnAndArm(1);
    for (int i = 0; i < 20; ++i) {
        Headless::Frame();
        double t = Time::time();
        // At speed 1000 and t = 0.6 s this is sin(1) * 220, about 185.
        EXPECT_NEAR(tile(2).position().x, std::sin(t * 1000.0 / 600.0) * 220.0, 1e-3);
        EXPECT_FLOAT_EQ(tile(3).position().x, 0.0f);
    }
    // One period is 1200 pi / speed seconds.
    float x0 = tile(2).position().x;
    // At speed 1000 the period is about 3.77 s.
    Headless::RunSeconds(1200.0 * 3.14159265358979 / 1000.0);
    EXPECT_NEAR(tile(2).position().x, x0, 3.0f);
}

TEST_F(InfoNodeTest, OldSlideNotePushesAheadAfterOrDuringASlide) {
    WriteMap(1, MapJson(StraightMap(8)));
    SpawnAndArm(1);
    InfoNode& done = info(5);
    InfoNode& sliding = info(6);
    // Tiles from the sixth on start hidden, so both are shown by hand before they slide.
    done.gameObject()->SetActive(true);
    sliding.gameObject()->SetActive(true);
    done.SlideNote();
    Headless::RunSeconds(0.3);
    sliding.SlideNote();
    Headless::Frames(3);
    EXPECT_NEAR(done.transform().position().y, 2500.0f, 0.01f);
    EXPECT_GT(sliding.transform().position().y, 3000.0f);
    done.OldSlideNote();
    sliding.OldSlideNote();
    Headless::Frame();
    EXPECT_NEAR(done.transform().position().y, 4500.0f, 0.01f);
    // The push of 2000 counts from the tile's own place, 3000, and not from the point its
    // unfinished slide had reached.
    EXPECT_NEAR(sliding.transform().position().y, 5000.0f, 0.01f);
}

TEST_F(InfoNodeTest, ContinueOnAMovingTileCentresItForGood) {
    auto map = StraightMap(6);
    map[2].ismove = 1;
    WriteMap(1, MapJson(map));
    SpawnAndArm(1);
    // Lets the tile sway away from the centre first, so that the centring has something to undo.
    Headless::Frames(10);
    info(2).NoteContinues(ball().transform(), 0);
    EXPECT_FALSE(info(2).isMove);
    Headless::Frames(10);
    EXPECT_FLOAT_EQ(tile(2).position().x, 0.0f);
    EXPECT_FLOAT_EQ(ball().transform().position().x, 0.0f);
    EXPECT_FLOAT_EQ(ball().transform().position().y, 1000.0f);
}

// A restart shows every tile as the level load made it, whatever the last run left behind.
TEST_F(InfoNodeTest, RestartPutsBackTheFlashTheTopAndTheSway) {
    auto map = StraightMap(8);
    map[2].ismove = 1;
    WriteMap(1, MapJson(map));
    SpawnAndArm(1);
    // Read before the strike, because the flash fades this alpha to 0.
    const float alpha = info(1).NodeShake->color.a;
    info(1).ShakeDown();           // struck to the end: flash faded out and grown, tile vanished
    Headless::RunSeconds(1.0);
    ASSERT_FALSE(tile(1).gameObject()->activeSelf());
    ASSERT_NEAR(info(1).NodeShake->color.a, 0.0f, 1e-4);
    info(2).NoteContinues(ball().transform(), 0);  // continued on: centred, still
    info(3).ShakeDown();           // struck just before the restart: the top is half way down
    Headless::Frames(3);

    ball().Restart();
    // A strike lasts about 0.8 s, so a tween or timer left from before the restart would show
    // within this second.
    Headless::RunSeconds(1.0);  // nothing of the old strikes goes on
    for (int i : {1, 3}) {
        SCOPED_TRACE(i);
        InfoNode& t = info(i);
        EXPECT_TRUE(t.gameObject()->activeSelf());
        EXPECT_FALSE(t.isShakeDown);
        EXPECT_FALSE(t.NodeShake->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(t.NodeShake->color.a, alpha);
        EXPECT_FLOAT_EQ(t.NodeShake->transform().localScale().x, 1.0f);
        EXPECT_FLOAT_EQ(t.NodeOn->position().z, 0.0f);
    }
    // NoteContinues switched the sway off; the restart has to switch it on again.
    EXPECT_TRUE(info(2).isMove);
    EXPECT_NE(tile(2).position().x, 0.0f);

    // The next run's strike shows its flash again.
    info(1).ShakeDown();
    Headless::Frame();
    EXPECT_TRUE(info(1).NodeShake->gameObject()->activeSelf());
    EXPECT_GT(info(1).NodeShake->color.a, 0.5f);
}
