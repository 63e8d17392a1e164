// The beat grid from a tracker's beats: what the tracker gets wrong (uneven beats, a doubled or a
// missed beat, a start at another tempo, the off-beat) is mended, and what is no pulse at all gives
// no tempo rather than a wrong one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "import/BeatGrid.h"

namespace {

constexpr double kStep = 256.0 / 44100;

struct Case {
    const char* name;
    std::vector<double> tracked;
    double bpm;            // 0: no pulse
    size_t beats;          // of the grid
};

std::vector<double> Beats(double from, double period, int count, double jitter = 0) {
    std::vector<double> beats;
    for (int i = 0; i < count; ++i) beats.push_back(from + period * i + (i % 3 - 1) * jitter);
    return beats;
}

}  // namespace

TEST(BeatGrid, MendsWhatTheTrackerGotWrongAndFindsNoPulseWhereThereIsNone) {
    std::vector<double> doubled = Beats(1, 0.5, 40), missed = Beats(1, 0.5, 40), fastStart = Beats(5, 0.5, 40);
    doubled.insert(doubled.begin() + 20, 10.6);
    missed.erase(missed.begin() + 20, missed.begin() + 22);
    for (double t = 1; t < 5 - 1e-9; t += 0.25) fastStart.push_back(t);
    const Case cases[] = {
        {"nothing", {}, 0, 0},
        {"three beats", {1, 1.5, 2}, 0, 3},
        {"one place over and over", std::vector<double>(30, 2.0), 0, 30},
        {"faster than any song", Beats(0, 0.05, 200), 0, 200},
        {"steady, uneven by 6 ms", Beats(1, 0.5, 40, 0.006), 120, 40},
        {"a doubled beat", doubled, 120, 40},
        {"two missed beats", missed, 120, 40},
        {"twice the tempo at first", fastStart, 120, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BeatGrid grid = BeatGrid::Fit(c.tracked, {}, {}, kStep, 1.0);
        EXPECT_EQ(grid.beats.size(), c.beats);
        EXPECT_EQ(grid.periods.size(), grid.beats.size());
        if (c.bpm == 0) {
            EXPECT_EQ(grid.bpm, 0);
            continue;
        }
        EXPECT_NEAR(grid.bpm, c.bpm, c.bpm * 0.002);
        for (size_t i = 0; i < grid.beats.size(); ++i)
            EXPECT_NEAR(grid.beats[i], 1 + 0.5 * static_cast<double>(i), 0.004) << "beat " << i;
    }
}

// A tracker that settled on the off-beat: the kick's rise half a beat away moves the whole grid
// onto it, one way, so that no beat is lost or doubled.
TEST(BeatGrid, MovesOntoTheKick) {
    const std::vector<double> tracked = Beats(1.25, 0.5, 40);
    std::vector<float> lowRise(static_cast<size_t>(25 / kStep), 0.0f);
    for (double t = 1; t < 21; t += 0.5) lowRise[static_cast<size_t>(std::lround(t / kStep))] = 1;
    const BeatGrid grid = BeatGrid::Fit(tracked, lowRise, std::vector<float>(lowRise.size(), 0.0f), kStep, 1.0);
    ASSERT_GE(grid.beats.size(), 40u);
    for (size_t i = 0; i < grid.beats.size(); ++i) {
        const double off = std::fmod(grid.beats[i] - 1 + 0.25, 0.5) - 0.25;
        EXPECT_LT(std::fabs(off), kStep) << "beat " << i << " at " << grid.beats[i];
        if (i > 0) {
            EXPECT_NEAR(grid.beats[i] - grid.beats[i - 1], 0.5, 0.01) << "beat " << i;
        }
    }
}
