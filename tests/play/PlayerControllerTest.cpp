/*
 * Plays short made-up maps in the headless play world and checks the ball's landings, jumps,
 * falls, drags, continues and wins. A test writes its map first, then spawns the level and waits
 * until the ball is armed; a press then starts the run, and frames are stepped until a state is
 * reached or a limit in engine time passes. The ends of runs arrive in `results` through the
 * fixture's trace listener. RunToEnd returns at once while `results` holds anything, so a test
 * that plays on after a miss must clear it first.
 */
#include "PlayFixture.h"
#include <nlohmann/json.hpp>

#include "platform/io/Trace.h"

using namespace zuv;

using PlayerControllerTest = PlayFixture;

TEST_F(PlayerControllerTest, FullClearScoresAllButTileZeroAndWins) {
    WriteMap(1, MapJson(StraightMap(12, 400)));
    SpawnAndArm(1);
    ASSERT_TRUE(ball().isStartGame);
    Tap();
    EXPECT_TRUE(ball().isRunGame);
    EXPECT_TRUE(music().IsPlaying());
    EXPECT_FALSE(screen().Tutorial->activeSelf());
    // Stops on the frame that logs WIN, so the time taken next is the start of the win sequence;
    // RunToEnd then runs on until the panel opens.
    double end = Time::time() + 60;
    while (std::count(logLines.begin(), logLines.end(), "WIN") == 0 && Time::time() < end) Headless::Frame();
    double wonAt = Time::time();
    RunToEnd();
    EXPECT_EQ(results, std::vector<std::string>{"win"});
    // The flight (2 s), the burst growing (0.25 s), then the panel 1.5 s later.
    EXPECT_NEAR(Time::time() - wonAt, 3.75, 2 * Headless::frameSeconds());
    EXPECT_FLOAT_EQ(ball().transform().localPosition().z, 100.0f);
    EXPECT_FLOAT_EQ(ball().transform().localPosition().x, 0.0f);
    EXPECT_FALSE(ball().ParWin->gameObject()->activeSelf());
    EXPECT_FALSE(ball().ParWin->isPlaying());
    EXPECT_FALSE(ball().ParWinEnd->isPlaying());
    EXPECT_FLOAT_EQ(ball().ParWinEnd->transform().localScale().x, 1.0f);
    // Twelve tiles give 11 points, because the landing on tile 0 that starts the run does not
    // score.
    EXPECT_EQ(screen().iScore, 11);
    EXPECT_EQ(screen().iStar, 3);
    EXPECT_EQ(screen().txtScoreOnGame->text(), "11");
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "WIN"), 1);
    EXPECT_FALSE(ball().SpherePlayer->gameObject()->activeSelf());
    EXPECT_FALSE(ball().isRunGame);
}

// The landing test: a hit when the sideways distance is below 120, strictly.
struct SideCase {
    float tileX;
    bool hit;
};
void PrintTo(const SideCase& c, std::ostream* os) { *os << "tile x " << c.tileX << (c.hit ? ", a hit" : ", a miss"); }

class LandingTest : public PlayFixture, public ::testing::WithParamInterface<SideCase> {};

TEST_P(LandingTest, SidewaysDistance) {
    auto map = StraightMap(8);
    map[1].x = GetParam().tileX;
    WriteMap(1, MapJson(map));
    SpawnAndArm(1);
    Tap();
    // Tile 1 is 500 ahead at speed 1000, so it is reached after 0.5 s. The limit of 0.8 s leaves
    // slack yet ends before tile 2 is due at 1.0 s.
    double end = Time::time() + 0.8;
    while (ball().idNote < 2 && ball().isRunGame && Time::time() < end) Headless::Frame();
    EXPECT_EQ(ball().isRunGame, GetParam().hit);
    // idNote is the tile the ball is heading for: it moves on to 2 after a hit on tile 1 and stays
    // at 1 after a miss.
    EXPECT_EQ(ball().idNote, GetParam().hit ? 2 : 1);
    EXPECT_EQ(screen().iScore, GetParam().hit ? 1 : 0);
    EXPECT_EQ(music().IsPaused(), !GetParam().hit);
    // The tile five ahead is revealed at a hit and at a miss alike.
    EXPECT_TRUE(tile(6).gameObject()->activeSelf());
    // Gives the revealed tile time to slide into its place at 6 * 500 = 3000.
    Headless::RunSeconds(0.3);
    EXPECT_NEAR(tile(6).position().y, 3000.0f, 0.01f);
}

// The pairs sit just either side of the limit, to the left and to the right, so both the strict
// comparison and the use of the absolute distance are covered.
INSTANTIATE_TEST_SUITE_P(Distances, LandingTest,
                         ::testing::Values(SideCase{120.0f, false}, SideCase{119.9f, true}, SideCase{-120.0f, false},
                                           SideCase{-119.9f, true}, SideCase{0.0f, true}),
                         [](const auto& info) { return TestName(info.param.tileX) + (info.param.hit ? "_hit" : "_miss"); });

// A jump to a tile dy ahead at speed 1000: duration dy / 1000, apex -dy / 2.5 within -350..-22.
struct JumpCase {
    float dy;
    float duration;
    // Negative, because up is towards negative z.
    float apex;
};
void PrintTo(const JumpCase& c, std::ostream* os) { *os << "dy " << c.dy; }

class JumpTest : public PlayFixture, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpTest, ApexAndDuration) {
    WriteMap(1, MapJson({{0, 0, 0, 1, 0}, {0, GetParam().dy, 0, 1, 0}}));
    SpawnAndArm(1);
    // Sets the target and calls the jump directly, without a tap, so a single jump from tile 0 to
    // tile 1 is measured on its own.
    ball().idNote = 1;
    ball().PlayerJump();
    EXPECT_TRUE(ball().isJumpUp);
    EXPECT_FLOAT_EQ(ball().timeJump, GetParam().duration);
    // Up is negative z, so the highest point is the minimum seen, starting from the lane at 0.
    float highest = 0;
    double start = Time::time();
    // isJumpUp holds only for the rising half, so the time spent here is half the jump's duration.
    while (ball().isJumpUp && Time::time() - start < 2) {
        Headless::Frame();
        highest = std::min(highest, ball().transform().position().z);
    }
    EXPECT_NEAR(Time::time() - start, GetParam().duration / 2, Headless::frameSeconds() + 1e-6);
    // A frame may fall just after the apex, when the way down has begun.
    EXPECT_NEAR(highest, GetParam().apex, std::fabs(GetParam().apex) * 0.02f);
}

// 30 / 2.5 = 12 is raised to the least height of 22, 500 gives 200 unclamped, and 1000 / 2.5 = 400
// is cut to 350.
INSTANTIATE_TEST_SUITE_P(Distances, JumpTest,
                         ::testing::Values(JumpCase{30, 0.03f, -22}, JumpCase{500, 0.5f, -200},
                                           JumpCase{1000, 1.0f, -350}),
                         [](const auto& info) { return "dy_" + TestName(info.param.dy); });

// The fall after a miss lasts the jump's time clamped to 0.35-0.75 s; the offer opens at its end.
struct FallCase {
    float jump, fall;  // seconds
};
void PrintTo(const FallCase& c, std::ostream* os) { *os << "jump " << c.jump << " s"; }

class FallTest : public PlayFixture, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallTest, LastsTheClampedJumpTime) {
    auto [jump, fall] = GetParam();
    // Tile 2 is 500 to the side, a sure miss, and jump * 1000 beyond tile 1. At speed 1000 the
    // jump that ends in the miss therefore lasts `jump` seconds: for 0.2 it covers y 1 to 201.
    std::vector<MapRecord> map = {{0, 0, 0, 1, 0}, {0, 1, 0, 1, 0}, {500, 1 + jump * 1000, 0, 1, 0}};
    WriteMap(1, MapJson(map));
    SpawnAndArm(1);
    Tap();
    double end = Time::time() + 3;
    while (ball().isRunGame && Time::time() < end) Headless::Frame();
    ASSERT_FALSE(ball().isRunGame);
    EXPECT_NEAR(ball().timeJump, jump, 0.05f);
    // The run stops being live on the frame of the miss, so the fall is timed from here to the
    // opening of the offer.
    double missAt = Time::time();
    RunToEnd(3);
    ASSERT_EQ(results, std::vector<std::string>{"miss"});
    EXPECT_NEAR(Time::time() - missAt, fall, 2 * Headless::frameSeconds());
    EXPECT_FLOAT_EQ(ball().transform().position().z, ball().posDownLose);
    EXPECT_FLOAT_EQ(ball().transform().localScale().x, 0.0f);
}

// One jump is shorter than the lower limit and one longer than the upper, so each end of the clamp
// is reached.
INSTANTIATE_TEST_SUITE_P(Jumps, FallTest, ::testing::Values(FallCase{0.2f, 0.35f}, FallCase{1.2f, 0.75f}),
                         [](const auto& info) { return "jump_" + TestName(info.param.jump) + "s"; });

TEST_F(PlayerControllerTest, DragMovesByOneAndAThirdOfTheFingerOnlyWhileHeld) {
    WriteMap(1, MapJson(StraightMap(30)));
    SpawnAndArm(1);
    // One press does two things: it starts the run and takes the grip for the drag.
    Headless::Pointer(Headless::Phase::Down, {540, 600});
    Headless::Frame();
    ASSERT_TRUE(ball().isRunGame);
    EXPECT_TRUE(ball().isDragNow);
    EXPECT_FLOAT_EQ(ball().transform().position().x, 0.0f);  // the press itself does not move the ball
    Camera& cam = *ball().Cam;
    // The expected travel is measured in world units at depth 1000, since 100 pixels on the screen
    // are not 100 units on the lane. The ball then moves 1.35 times that.
    float from = cam.ScreenToWorldPoint({540, 600, 1000}).x;
    float to = cam.ScreenToWorldPoint({640, 600, 1000}).x;
    Headless::Pointer(Headless::Phase::Move, {640, 600});
    Headless::Frame();
    EXPECT_NEAR(ball().transform().position().x, (to - from) * 1.35f, 0.5f);
    Headless::Pointer(Headless::Phase::Up, {640, 600});
    Headless::Frame();
    EXPECT_FALSE(ball().isDragNow);
}

TEST_F(PlayerControllerTest, ContinueSeatsTheBallOnTheMissedTileAndResumes) {
    auto map = StraightMap(10);
    // 400 to the side is well past the landing limit, so the run ends at tile 3.
    map[3].x = 400;
    WriteMap(1, MapJson(map));
    SpawnAndArm(1);
    Tap();
    RunToEnd(5);
    ASSERT_EQ(results, std::vector<std::string>{"miss"});
    EXPECT_EQ(ball().idNote, 3);
    EXPECT_TRUE(tile(8).gameObject()->activeSelf());  // revealed by the miss
    // Without this the later RunToEnd would return at once on the old miss.
    results.clear();

    EXPECT_TRUE(music().IsPaused());
    ball().Continues();
    EXPECT_TRUE(ball().isContinues);
    EXPECT_FLOAT_EQ(ball().transform().position().x, 400.0f);
    EXPECT_FLOAT_EQ(ball().transform().position().y, tile(3).position().y);
    Headless::RunSeconds(0.5);  // the slide of tile 8 has ended
    Tap();
    EXPECT_TRUE(music().IsPlaying());  // resumed
    // The revealed tile went back 2000 ahead; the repeated landing reveals it again in its place.
    EXPECT_NEAR(tile(8).position().y, 6000.0f, 0.01f);
    RunToEnd(10);
    EXPECT_EQ(results, std::vector<std::string>{"miss"});  // tile 4 is at x 0, the ball at 400
    EXPECT_EQ(ball().idNote, 4);
    // Tiles 1 and 2, then tile 3, which scores when its landing is repeated after the continue.
    EXPECT_EQ(screen().iScore, 3);
}

TEST_F(PlayerControllerTest, MissingTheLastTileThenContinuingWins) {
    auto map = StraightMap(7);
    // Only the last tile is out of reach, so the repeated landing after the continue is also the
    // one that wins.
    map[6].x = 300;
    WriteMap(1, MapJson(map));
    SpawnAndArm(1);
    Tap();
    RunToEnd(10);
    ASSERT_EQ(results, std::vector<std::string>{"miss"});
    EXPECT_EQ(ball().idNote, 6);
    results.clear();
    ball().Continues();
    Tap();
    RunToEnd(10);
    EXPECT_EQ(results, std::vector<std::string>{"win"});
    // Five tiles hit before the miss, plus the last one on the repeated landing.
    EXPECT_EQ(screen().iScore, 6);
}

// A landing reveals the tile five ahead, and with four tiles there is none, so the tiles must
// stand in their places from the start and never slide.
TEST_F(PlayerControllerTest, AShortMapRevealsNothing) {
    auto map = StraightMap(4, 300);
    // Within the landing limit of 120, so the ball still hits without being steered.
    map[2].x = 50;
    WriteMap(1, MapJson(map));
    SpawnAndArm(1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(tile(i).gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(tile(i).position().y, 300.0f * static_cast<float>(i));
    }
    Tap();
    // Three jumps of 300 units take 0.9 s, so 1.2 s covers every landing; checking each frame
    // would catch even a brief shift.
    double end = Time::time() + 1.2;
    while (Time::time() < end) {
        Headless::Frame();
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(tile(i).position().y, 300.0f * static_cast<float>(i));
    }
    RunToEnd(10);
    EXPECT_EQ(results, std::vector<std::string>{"win"});
    EXPECT_EQ(screen().iScore, 3);
}

TEST_F(PlayerControllerTest, AFingerHeldThroughAMissKeepsItsAnchorUntilTheResumingTapTakesANewOne) {
    auto map = StraightMap(10);
    map[3].x = 400;
    WriteMap(1, MapJson(map));
    SpawnAndArm(1);
    Headless::Pointer(Headless::Phase::Down, {540, 600});
    Headless::Frame();
    RunToEnd(5);
    ASSERT_EQ(results, std::vector<std::string>{"miss"});
    EXPECT_TRUE(ball().isDragNow);
    ball().Continues();
    Headless::Pointer(Headless::Phase::Up, {540, 600});  // not seen: the run is not live
    Headless::Frame();
    EXPECT_TRUE(ball().isDragNow);

    Headless::Pointer(Headless::Phase::Down, {700, 600});
    Headless::Frame();
    ASSERT_TRUE(ball().isRunGame);
    Camera& cam = *ball().Cam;
    // The anchor allows for where the ball already is: (finger - anchor) * 1.35 must give 400, so
    // the anchor lies 400 / 1.35, about 296.3, to the left of the finger. An anchor at the finger
    // itself would throw the ball back to x 0.
    EXPECT_NEAR(ball().posDown, cam.ScreenToWorldPoint({700, 600, 1000}).x - 400.0f / 1.35f, 0.01f);
    EXPECT_FLOAT_EQ(ball().transform().position().x, 400.0f);  // the tap itself does not move the ball
}

// The ball reports each landing itself: a hit and a miss decided in one frame (a tile at the same
// y as the one before) are both in the trace, with the start before them.
TEST_F(PlayerControllerTest, EveryLandingIsReportedEvenTwoInOneFrame) {
    std::vector<Trace::Event> events;
    int id = Trace::AddListener([&](const Trace::Event& e) {
        if (e["ev"] == "landing" || e["ev"] == "start") events.push_back(e);
    });
    // Tiles 1 and 2 share y 400, so the jump between them takes no time and both landings are
    // decided together; tile 2, 300 to the side, is the miss.
    std::vector<MapRecord> map = {{0, 0, 0, 1, 0}, {0, 400, 0, 1, 0}, {300, 400, 0, 1, 0}, {0, 800, 0, 1, 0}};
    WriteMap(1, MapJson(map));
    SpawnAndArm(1);
    Tap();
    RunToEnd(5);
    // Removed before the assertions, which may leave the test early, because the listener holds a
    // reference to the local `events`.
    Trace::RemoveListener(id);
    ASSERT_EQ(results, std::vector<std::string>{"miss"});
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]["ev"], "start");
    EXPECT_FLOAT_EQ(events[0]["speed"].get<float>(), 1000.0f);
    const bool hits[] = {true, true, false};
    for (int i = 0; i < 3; ++i) {
        // Skips the start event at index 0.
        const Trace::Event& l = events[static_cast<size_t>(i + 1)];
        EXPECT_EQ(l["ev"], "landing");
        EXPECT_EQ(l["i"], i);
        EXPECT_EQ(l["hit"], hits[i]) << "tile " << i;
    }
    EXPECT_DOUBLE_EQ(events[2]["t"].get<double>(), events[3]["t"].get<double>());  // the same frame
    EXPECT_FLOAT_EQ(events[3]["dx"].get<float>(), 300.0f);
}
