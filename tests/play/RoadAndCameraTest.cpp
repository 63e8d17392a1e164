/*
 * Runs the scene headless and checks how camera, road segments and ball work together as the run
 * moves along +y. The camera follows a fifth of the ball's sideways offset and holds the current
 * segment group; LoadBG replaces that group and must refill the ball's lstRace with the new
 * segments. During a run the segments the ball has passed are sent ahead again.
 */
#include "PlayFixture.h"
#include "platform/core/Prefabs.h"

using namespace zuv;

using RoadAndCameraTest = PlayFixture;

TEST_F(RoadAndCameraTest, CameraSettlesAtAFifthOfTheBallAndKeepsItsPitch) {
    ball().transform().SetPosition({100, 0, 0});
    // A direction of length about 1, tilted some 19 degrees from +y towards +z. It is checked in
    // each of the 30 frames, so the pitch must hold while the camera may still be moving; the
    // position is checked only at the end, at 100 / 5 = 20.
    Vector3 forward{0, 0.946f, 0.326f};
    for (int i = 0; i < 30; ++i) {
        Headless::Frame();
        Vector3 f = world.camera->transform().forward();
        EXPECT_NEAR(f.x, forward.x, 1e-3);
        EXPECT_NEAR(f.y, forward.y, 1e-3);
        EXPECT_NEAR(f.z, forward.z, 1e-3);
    }
    EXPECT_NEAR(world.camera->transform().position().x, 20.0f, 1e-3);
    EXPECT_NEAR(world.camera->transform().position().y, -1300.0f, 1e-3);
    EXPECT_NEAR(world.camera->transform().position().z, -750.0f, 1e-3);
    EXPECT_NEAR(world.camera->RaceMap->position().y, -1300.0f + 2700.0f, 1e-3);
}

TEST_F(RoadAndCameraTest, SegmentFadesTimedByTheSpeed) {
    PlayerController::speedMove = 1000;
    GameObject* o = GameObject::Create("Segment");
    o->transform().SetPosition({0, 2000, 0});
    auto* sr = o->AddComponent<SpriteRenderer>();
    // Set before the first frame, after which aOldColor must hold it; ResetRace later puts this
    // 0.3 back.
    sr->color.a = 0.3f;
    auto* seg = o->AddComponent<RaceLoop>();
    GameObject* target = GameObject::Create("Target");
    target->transform().SetPosition({0, 9000, 0});
    seg->GetPosTarget(&target->transform());
    Headless::Frame();
    EXPECT_FLOAT_EQ(seg->aOldColor, 0.3f);

    seg->FirtsRaceHide();
    EXPECT_FLOAT_EQ(seg->timeHide, 10.0f);
    Headless::RunSeconds(1.85);
    EXPECT_GT(sr->color.a, 0.3f);
    EXPECT_LT(sr->color.a, 0.8f);
    Headless::RunSeconds(0.1);
    EXPECT_FLOAT_EQ(sr->color.a, 0.1f);  // the fade ended at 1.9 s

    seg->OnTriggerEnter(nullptr);
    EXPECT_FLOAT_EQ(o->transform().position().y, 9000.0f);
    // The fade after a recycle lasts far longer than the first one: it is still running at 9.4 s
    // and over by 9.55 s.
    Headless::RunSeconds(9.4);
    EXPECT_LT(sr->color.a, 0.8f);
    EXPECT_GT(sr->color.a, 0.1f);
    Headless::RunSeconds(0.15);
    EXPECT_FLOAT_EQ(sr->color.a, 0.1f);

    seg->ResetRace();
    Headless::Frame();
    EXPECT_FLOAT_EQ(o->transform().position().y, 2000.0f);
    EXPECT_FLOAT_EQ(sr->color.a, 0.3f);
}

TEST_F(RoadAndCameraTest, LoadBGTwiceLeavesOneGroupAndItsSegments) {
    world.camera->LoadBG(1);
    ObjectId first = world.camera->RacingMap->id();
    world.camera->LoadBG(3);
    Headless::Frame();
    EXPECT_FALSE(IsAlive(first));
    EXPECT_EQ(world.camera->GamePlay->childCount(), 1);
    GameObject* group = world.camera->RacingMap.get();
    ASSERT_EQ(ball().lstRace.size(), static_cast<size_t>(group->transform().childCount()));
    for (size_t i = 0; i < ball().lstRace.size(); ++i)
        EXPECT_EQ(ball().lstRace[i]->gameObject(), group->transform().GetChild(static_cast<int>(i))->gameObject());
    EXPECT_EQ(world.camera->SrRoad->sprite, "road_neon");
    EXPECT_EQ(world.camera->SrBG->sprite, "bg_neon");
}

TEST_F(RoadAndCameraTest, TheBallRecyclesSegmentsAheadDuringARun) {
    WriteMap(1, MapJson(StraightMap(12)));
    SpawnAndArm(1);
    std::vector<float> starts;
    // Start positions are copied before the tap, because recycling moves the same objects in place
    // and their old y would be lost.
    for (auto& r : ball().lstRace) starts.push_back(r->transform().position().y);
    Tap();
    Headless::RunSeconds(2.5);  // the ball is at about 2500
    int moved = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        float y = ball().lstRace[i]->transform().position().y;
        if (y > starts[i]) {
            ++moved;
            EXPECT_GT(y, ball().transform().position().y + 3000);
        }
    }
    EXPECT_EQ(moved, 2);  // the two segments the ball has left behind
}
