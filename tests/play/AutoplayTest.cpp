#include "PlayFixture.h"

#include "session/Autoplay.h"

using namespace zuv;

namespace {

// Autoplay's pointer, as the ball would feel it, and what it did while the run was live.
struct Finger {
    int presses = 0;            // downs while the ball was running: fresh grips
    int lifts = 0;              // ups while it was running
    std::vector<int> gripTiles; // the tile each fresh grip was taken for
    bool leftTheScreen = false;
};

struct Reach {
    float x;      // sideways position of tile 3
    bool hit;     // autoplay lands on it
    int regrips;  // fresh grips it takes on the way
};

void PrintTo(const Reach& r, std::ostream* os) { *os << "tiles 3-5 at x " << r.x; }

class AutoplayTest : public PlayFixture, public ::testing::WithParamInterface<Reach> {
protected:
    // Plays the map with autoplay until the run ends or `seconds` pass.
    void Autoplay(double seconds) {
        session::Autoplay autoplay([this](Headless::Phase phase, Vector2 at) {
            const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
            finger.leftTheScreen |= at.x < 0 || at.x >= w || at.y < 0 || at.y >= h;
            if (ball().isRunGame && phase == Headless::Phase::Down) {
                ++finger.presses;
                finger.gripTiles.push_back(ball().idNote);
            }
            if (ball().isRunGame && phase == Headless::Phase::Up) ++finger.lifts;
            Headless::Pointer(phase, at);
        });
        double end = Time::time() + seconds;
        while (results.empty() && Time::time() < end) {
            Headless::Frame();
            autoplay.AfterFrame(ball(), Headless::frameSeconds());
        }
    }
    Finger finger;
};

}  // namespace

// A finger stays on the screen and takes at most one fresh grip a jump, so a tile far enough to
// the side is out of its reach and missed, as a player would miss it.
TEST_P(AutoplayTest, PlaysWithinAFingersReach) {
    auto map = StraightMap(6, 500);
    map[3].x = GetParam().x;
    map[4].x = GetParam().x;
    map[5].x = GetParam().x;
    WriteMap(1, MapJson(map));
    SpawnAndArm(1);
    Autoplay(20);
    EXPECT_EQ(results, std::vector<std::string>{GetParam().hit ? "win" : "miss"});
    EXPECT_EQ(ball().idNote, GetParam().hit ? 6 : 3);
    EXPECT_FALSE(finger.leftTheScreen);
    EXPECT_EQ(finger.presses, GetParam().regrips);
    EXPECT_LE(finger.lifts, finger.presses + 1);
    for (size_t i = 1; i < finger.gripTiles.size(); ++i)
        EXPECT_NE(finger.gripTiles[i], finger.gripTiles[i - 1]) << "two fresh grips in one jump";
}

INSTANTIATE_TEST_SUITE_P(Sideways, AutoplayTest,
                         ::testing::Values(Reach{250, true, 0}, Reach{-250, true, 0}, Reach{700, true, 1},
                                           Reach{-700, true, 1}, Reach{2500, false, 1}),
                         [](const auto& info) {
                             float x = info.param.x;
                             return std::string(x < 0 ? "Left" : "Right") + std::to_string(static_cast<int>(std::fabs(x)));
                         });
