#include <gtest/gtest.h>

#include "platform/audio/SongClock.h"

using namespace zuv;

namespace {
constexpr int kRate = 48000;
constexpr int kBlock = 512;
constexpr double kBlockSeconds = double(kBlock) / kRate;
}  // namespace

TEST(SongClock, ReadsTheSongAsHeardAndAdvancesBetweenCallbacks) {
    SongClock clock(kRate);
    clock.SetLatency(0.03);
    for (int k = 0; k < 200; ++k) clock.OnStamp(int64_t(k) * kBlock, 1.0 + k * kBlockSeconds);
    // The song started at device frame 100 * 512 from second 0; the mixer has mixed 200 blocks.
    const int64_t mixed = 200LL * kBlock;
    clock.Observe(true, false, double(mixed - 100 * kBlock) / kRate, mixed);
    const double now = 1.0 + 199 * kBlockSeconds + 0.004;
    SongReading r = clock.Read(now);
    EXPECT_TRUE(r.following);
    EXPECT_NEAR(r.heard, now - 0.03 - (1.0 + 100 * kBlockSeconds), 1e-4);
    // Between callbacks the reading moves with the system clock, not in blocks.
    SongReading later = clock.Read(now + 0.001);
    EXPECT_NEAR(later.heard - r.heard, 0.001, 1e-5);
}

TEST(SongClock, LearnsTheCardsRate) {
    SongClock clock(kRate);
    const double trueRate = kRate * (1 + 300e-6);
    for (int k = 0; k < 2000; ++k) clock.OnStamp(int64_t(k) * kBlock, 5.0 + k * kBlock / trueRate);
    EXPECT_NEAR(clock.FramesPerSecond(), trueRate, 1.0);
}

TEST(SongClock, ARestartedDeviceStartsTheLineOver) {
    SongClock clock(kRate);
    for (int k = 0; k < 50; ++k) clock.OnStamp(int64_t(k) * kBlock, 1.0 + k * kBlockSeconds);
    // Paused for two seconds: the next callbacks carry on counting from where it stopped.
    for (int k = 50; k < 60; ++k) clock.OnStamp(int64_t(k) * kBlock, 3.0 + k * kBlockSeconds);
    const double now = 3.0 + 59 * kBlockSeconds;
    EXPECT_NEAR(clock.HeardFrame(now), 59.0 * kBlock, 2.0);
}

TEST(SongClock, AfterAPauseTheRunStartsFromWherePaused) {
    SongClock clock(kRate);
    clock.OnStamp(0, 1.0);
    clock.Observe(true, false, 0.5, 24000);   // playing
    clock.Observe(false, true, 12.25, 30000); // a miss: paused at 12.25 s
    clock.Observe(true, false, 12.26, 30512); // continued
    EXPECT_DOUBLE_EQ(clock.Read(1.0).startPos, 12.25);
    clock.Observe(false, false, 0.0, 40000);  // stopped: the restart plays from the top
    clock.Observe(true, false, 0.01, 40512);
    EXPECT_DOUBLE_EQ(clock.Read(1.0).startPos, 0.0);
}
