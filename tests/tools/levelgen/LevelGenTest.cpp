// The level generator: where a tile may go, and levels whose demand follows their place.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "authoring/LevelGen.h"
#include "authoring/MapCheck.h"

namespace {

// A tile the ball may leave from anywhere in [lo, hi] must be within reach of both ends; when no
// place is (a wide sway before a short jump), the middle of the range is taken.
TEST(LevelGen, ReachableXKeepsWithinReachOfEveryStart) {
    struct Case {
        float want, lo, hi, reach, x;
    };
    const Case cases[] = {
        {50, 0, 0, 100, 50},       // within reach: as wanted
        {500, 0, 0, 100, 100},     // too far: as far as reach goes
        {-500, 0, 0, 100, -100},
        {200, -220, 220, 300, 80}, // after a sway: reach from its far end decides
        {200, -220, 220, 150, 0},  // the sway is wider than the reach: its middle
        {-90, -220, 220, 220, 0},  // just reaches both ends: only the middle does
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "want " << c.want << " from " << c.lo << ".." << c.hi << " reach " << c.reach);
        EXPECT_FLOAT_EQ(levelgen::ReachableX(c.want, c.lo, c.hi, c.reach), c.x);
    }
}

// Two minutes of notes every 0.3 s, some closer: an easy and a hard level from the same song.
TEST(LevelGen, AHarderLevelAsksMoreOfTheSameSong) {
    std::vector<double> notes;
    for (int i = 0; i < 400; ++i) notes.push_back(0.3 * i + (i % 7 == 3 ? 0.12 : 0.0));
    struct Measure {
        size_t tiles = 0;
        int moving = 0;
        float demand = 0;
    };
    auto measure = [&](int level) {
        levelgen::Settings s{level, 12, 1000};
        std::vector<levelgen::Tile> tiles = levelgen::Generate(notes, s);
        std::vector<MapTile> read;
        Measure m;
        for (const levelgen::Tile& t : tiles) {
            read.push_back({t.type, t.x, t.y, 0, t.moving});
            m.moving += t.moving;
            EXPECT_LE(std::fabs(t.x), levelgen::kLaneHalfWidth);
        }
        MapCheck check;
        check.speed = s.speed;
        MapReport report = check.Check(read);
        EXPECT_FALSE(report.Unplayable()) << "level " << level;
        m.tiles = tiles.size();
        for (size_t i = 1; i < report.demand.size(); ++i) m.demand += report.demand[i];
        m.demand /= static_cast<float>(report.demand.size() - 1);
        levelgen::LevelTargets target = levelgen::Targets(s);
        EXPECT_LE(static_cast<double>(m.tiles) / (tiles.back().y / 1000.0), target.density + 1e-6) << "level " << level;
        EXPECT_LE(m.moving, target.moving) << "level " << level;
        return m;
    };
    Measure easy = measure(1), hard = measure(12);
    EXPECT_LT(easy.tiles, hard.tiles);
    EXPECT_LT(easy.moving, hard.moving);
    EXPECT_LT(easy.demand, hard.demand);
}

}  // namespace
