#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/TimeLock.h"
#include "support/SongLockSim.h"

using namespace zuv;
using zuv::sim::CardSettings;
using zuv::sim::FrameRecord;
using zuv::sim::SongLockSim;

namespace {

constexpr double kFrame = 1.0 / 60;

// The largest distance (ms) over frames whose song has been heard for more than `settle` seconds
// since its last (re)start and that come after frame `from`.
double WorstDistanceMs(const SongLockSim& sim, double settle, size_t from = 0) {
    double worst = 0;
    const auto& r = sim.records();
    for (size_t i = from; i < r.size(); ++i)
        if (r[i].following && r[i].truthValid && r[i].sinceStart > settle) worst = std::max(worst, std::fabs(r[i].distance) * 1e3);
    return worst;
}

// Game time never steps backward, and outside the frames in [skipFrom, skipTo) never by more than
// 1.5 frames.
void ExpectSmoothSteps(const SongLockSim& sim, size_t skipFrom = 0, size_t skipTo = 0) {
    const auto& r = sim.records();
    for (size_t i = 0; i < r.size(); ++i) {
        ASSERT_GE(r[i].step, 0.0) << "frame " << i;
        if (i >= skipFrom && i < skipTo) continue;
        ASSERT_LE(r[i].step, 1.5 * kFrame) << "frame " << i;
    }
}

}  // namespace

TEST(TimeLock, FollowsACardWhoseCrystalRunsOff) {
    for (double ppm : {-500.0, 0.0, 500.0, 5000.0}) {
        SCOPED_TRACE(ppm);
        CardSettings card;
        card.ppm = ppm;
        SongLockSim sim(card);
        sim.Frames(60);  // the loading screen: system time
        sim.Tap();
        sim.Frames(60 * 20);
        EXPECT_LE(WorstDistanceMs(sim, 1.0), 2.0);
        EXPECT_EQ(sim.timeLock().snaps(), 0);
        ExpectSmoothSteps(sim);
    }
}

TEST(TimeLock, OutsideARunTimeIsTheSystemClock) {
    SongLockSim sim(CardSettings{});
    sim.Frames(120);
    for (const FrameRecord& r : sim.records()) EXPECT_DOUBLE_EQ(r.step, r.real);
}

TEST(TimeLock, AStallSnapsOnceAndLocksAgain) {
    for (double stall : {0.2, 3.0}) {
        SCOPED_TRACE(stall);
        SongLockSim sim(CardSettings{});
        sim.Frames(30);
        sim.Tap();
        sim.Frames(300);
        const size_t stalledAt = sim.records().size();
        sim.Stall(stall);
        sim.Frames(300);
        EXPECT_EQ(sim.timeLock().snaps(), 1);
        // The stall's time is given back in steps no larger than the engine's catch-up.
        const size_t catchUp = stalledAt + static_cast<size_t>(std::ceil(stall / 0.25)) + 1;
        ExpectSmoothSteps(sim, stalledAt, catchUp);
        double given = 0;
        for (size_t i = stalledAt; i < catchUp; ++i) given += sim.records()[i].step;
        EXPECT_NEAR(given, stall + (catchUp - stalledAt) * kFrame, 0.01);
        // A second after the stall the ball is on the heard song again.
        EXPECT_LE(WorstDistanceMs(sim, 0, stalledAt + 60), 2.0);
    }
}

TEST(TimeLock, PausesAndResumesLockAgainWithoutAJump) {
    SongLockSim sim(CardSettings{});
    sim.Frames(30);
    sim.Tap();
    sim.Frames(240);
    sim.Miss();  // the song pauses; the continue offer counts on the system clock
    sim.Frames(200);
    sim.Continue();
    sim.Frames(240);
    sim.Minimise(5.0);  // no frames, the card paused
    sim.Frames(240);
    EXPECT_EQ(sim.timeLock().snaps(), 0);
    ExpectSmoothSteps(sim);
    EXPECT_LE(WorstDistanceMs(sim, 1.0), 2.0);
    // Right after the minimised window the distance is still small: nothing was lost.
    EXPECT_LE(WorstDistanceMs(sim, 0, sim.records().size() - 240), 2.0);
}

TEST(TimeLock, HoldsWhenTheSongIsBehindInsteadOfGoingBack) {
    TimeLock lock;
    SongReading song{true, 0.0, 0.0, 0.0};
    double game = 10.0;
    game += lock.Step(kFrame, game, song);  // engages: song second 0 is game time 10
    song.heard = -0.3;                      // the song fell 300 ms behind (its device stalled)
    for (int i = 0; i < 30; ++i) {  // the song needs 18 frames to catch up
        const double step = lock.Step(kFrame, game, song);
        EXPECT_GE(step, 0.0);
        game += step;
        song.heard += kFrame;
    }
    EXPECT_EQ(lock.snaps(), 1);
    EXPECT_NEAR(lock.distance(), 0.0, 0.05);
}
