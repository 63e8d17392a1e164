/*
 * Drives the gameplay screen through loading, the tutorial hint, a restart after a win and the way
 * home. Each test writes a map, spawns it and steps headless frames, then reads the state of the
 * screen and the ball. Arming the ball comes before a tap that is meant to start a run.
 */
#include "PlayFixture.h"

using namespace zuv;

using GameplayScreenTest = PlayFixture;

TEST_F(GameplayScreenTest, LoadingFadesTheOverlayThenArmsTheBall) {
    WriteMap(1, MapJson(StraightMap(6)));
    world.spawner->SpawnLevel(1);
    while (ball().numNode == 0) Headless::Frame();
    EXPECT_FALSE(ball().isStartGame);
    EXPECT_TRUE(screen().Tutorial->activeSelf());
    EXPECT_TRUE(screen().Loading->gameObject()->activeSelf());
    // The two waits put the arming between 0.35 and 0.45 s after the tiles appear.
    Headless::RunSeconds(0.35);
    EXPECT_FALSE(ball().isStartGame);
    Headless::RunSeconds(0.1);
    EXPECT_TRUE(ball().isStartGame);
    EXPECT_FALSE(screen().Loading->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(screen().Headphone->color.a, 0.0f);
    EXPECT_EQ(screen().txtScoreOnGame->text(), "");
}

TEST_F(GameplayScreenTest, TutorialHandSwingsAndNeverJumpsBack) {
    WriteMap(1, MapJson(StraightMap(6)));
    SpawnAndArm(1);
    Transform& hand = screen().Hand->transform();
    float last = hand.localPosition().x;
    float lowest = last, highest = last;
    for (int i = 0; i < 200; ++i) {  // each leg's completion shows the hint again
        Headless::Frame();
        float x = hand.localPosition().x;
        // The hand's whole swing is 500 units, so a snap from one end to the other would break the
        // limit of 40 a frame.
        EXPECT_LT(std::fabs(x - last), 40.0f) << "frame " << i;
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        last = x;
    }
    EXPECT_NEAR(lowest, -250.0f, 0.01f);
    EXPECT_NEAR(highest, 250.0f, 0.01f);

    screen().HideTutorial();
    EXPECT_FALSE(screen().Tutorial->activeSelf());
    EXPECT_FALSE(Tween::IsTweening(&hand));
    float stopped = hand.localPosition().x;
    // Hiding the hint in mid-swing leaves the hand exactly at one end of its path, not where the
    // last frame drew it.
    EXPECT_TRUE(std::fabs(stopped) == 250.0f);
    ball().isStartGame = false;
    screen().ButtonRestart();
    EXPECT_FLOAT_EQ(hand.localPosition().x, 250.0f);  // a hidden hint starts again from +250
}

TEST_F(GameplayScreenTest, RestartAfterAWinReplaysTheSameTiles) {
    WriteMap(1, MapJson(StraightMap(9)));
    SpawnAndArm(1);
    // The addresses are kept to show later that the restart reuses the tile objects rather than
    // building new ones.
    std::vector<Transform*> tiles;
    for (auto& t : ball().lstNote) tiles.push_back(t.get());
    Tap();
    RunToEnd();
    ASSERT_EQ(results, std::vector<std::string>{"win"});
    EXPECT_FALSE(ball().SpherePlayer->gameObject()->activeSelf());
    Headless::RunSeconds(0.3);  // the win panel pops in
    screen().ButtonXWin_Click();
    ASSERT_TRUE(screen().ENDGAME->activeSelf());

    screen().ButtonRestart();
    EXPECT_FALSE(screen().ENDGAME->activeSelf());
    EXPECT_TRUE(ball().SpherePlayer->gameObject()->activeSelf());
    EXPECT_TRUE(ball().isStartGame);
    EXPECT_EQ(screen().iScore, 0);
    EXPECT_EQ(screen().txtScoreOnGame->text(), "");  // emptied by the results, not by the restart
    EXPECT_FALSE(music().IsPlaying());  // the song was stopped
    Vector3 p = ball().transform().position();
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(ball().transform().localScale().x, 1.0f);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(&tile(i), tiles[static_cast<size_t>(i)]);
        // Only the first five tiles show at the start of a run; the others wait hidden until
        // landings reveal them.
        EXPECT_EQ(tile(i).gameObject()->activeSelf(), i < 5);
        EXPECT_FLOAT_EQ(tile(i).position().y, info(i).oldPos);
    }
    // RunToEnd returns at once while results holds an entry, so the first win has to go before the
    // second run.
    results.clear();
    Tap();
    RunToEnd();
    EXPECT_EQ(results, std::vector<std::string>{"win"});
    // Nine tiles give 8 points, because tile 0 does not score.
    EXPECT_EQ(screen().iScore, 8);
    EXPECT_EQ(screen().iStar, 3);
}

TEST_F(GameplayScreenTest, HomeDestroysTheTilesAndDisarms) {
    WriteMap(1, MapJson(StraightMap(6)));
    SpawnAndArm(1);
    screen().ButtonHome();
    Headless::RunSeconds(0.5);
    // levelRoot passes over destroyed objects, so null means that no live level root is left.
    EXPECT_EQ(levelRoot(1), nullptr);
    EXPECT_FALSE(ball().isStartGame);
    EXPECT_TRUE(MUSIC::instance->isWaveMusic);
    EXPECT_TRUE(screen().Loading->gameObject()->activeSelf());
    EXPECT_EQ(screen().txtLoading->text(), "Loading");
    EXPECT_FALSE(screen().gameObject()->activeSelf());
}
