/*
 * Drives the level spawner headlessly: a test writes a map as JSON, spawns it by level id, lets
 * frames pass, then inspects the level root, the tiles and the ball. The build is spread over
 * frames, so the number of frames run decides whether a test sees a partial or a finished level.
 * ball().numNode stays 0 until the whole level is handed over and then holds the tile count, which
 * makes it the sign of completion. Two parameterised suites cover the star tiles and the maps that
 * must be refused; the remaining tests cover placement, pacing, replacement and teardown.
 */
#include "PlayFixture.h"
#include "import/MySongs.h"
#include "platform/core/Prefabs.h"

using namespace zuv;

using SpawnNodeTest = PlayFixture;

// Records 0 to 4 keep their own y. From record 5 on, y is cut to a whole number and moved 2000
// further, and the tile starts inactive.
TEST_F(SpawnNodeTest, PlacesRecordsAndHidesEveryTileAfterTheFifth) {
    auto map = StraightMap(8, 100);
    // Records 4 and 5 share one y on purpose, so the two sides of the boundary can be compared:
    // 99.9 stays 99.9 at index 4 but becomes 99 + 2000 = 2099 at index 5.
    map[4].y = 99.9f;
    map[5].y = 99.9f;
    map[6].y = -10.7f;
    map[7].y = 3e9f;  // beyond int32: read as its largest value, still 2000 further on
    map[1].ismove = 2;
    map[2].ismove = 1;
    map[3].ismove = 0;
    map[3].x = -35.5f;
    map[3].z = 4.25f;
    WriteMap(1, MapJson(map));
    SpawnAndArm(1);
    ASSERT_EQ(ball().numNode, 8);

    EXPECT_FLOAT_EQ(info(4).oldPos, 99.9f);
    EXPECT_FLOAT_EQ(info(5).oldPos, 99.0f + 2000.0f);
    // The cut goes toward zero: -10.7 gives -10, where rounding down would give -11.
    EXPECT_FLOAT_EQ(info(6).oldPos, -10.0f + 2000.0f);
    // The sum is written in double because 2147483647 + 2000 does not fit in an int.
    EXPECT_FLOAT_EQ(info(7).oldPos, static_cast<float>(2147483647.0 + 2000.0));
    EXPECT_FLOAT_EQ(tile(5).position().y, 2099.0f);
    EXPECT_FLOAT_EQ(tile(3).position().x, -35.5f);
    EXPECT_FLOAT_EQ(tile(3).position().z, 4.25f);
    // Only "ismove" 1 sways.
    EXPECT_FALSE(info(1).isMove);
    EXPECT_TRUE(info(2).isMove);
    EXPECT_FALSE(info(3).isMove);

    GameObject* root = levelRoot(1);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->transform().childCount(), 8);
    // Child order, object name and record index must agree, so child i is named after i and is the
    // very tile the ball's side knows as i.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(root->transform().GetChild(i)->gameObject()->name(), std::to_string(i));
        EXPECT_EQ(&tile(i), root->transform().GetChild(i));
        EXPECT_EQ(tile(i).gameObject()->activeSelf(), i < 5) << "tile " << i;
    }
    EXPECT_EQ(screen().idLevel, 1);
    EXPECT_EQ(DATA::instance->Get_Level_Selected(), 1);
    EXPECT_FLOAT_EQ(PlayerController::speedMove, 1000.0f);
}

TEST_F(SpawnNodeTest, OneTileEveryFrameAndNoHandOverBeforeTheLast) {
    WriteMap(1, MapJson(StraightMap(20)));
    world.spawner->SpawnLevel(1);
    ASSERT_NE(levelRoot(1), nullptr);
    EXPECT_EQ(levelRoot(1)->transform().childCount(), 1);  // record 0 at once
    // One tile at the spawn plus one for each of five frames makes six; the 30 frames that follow
    // are more than the 14 tiles left need.
    Headless::Frames(5);
    EXPECT_EQ(levelRoot(1)->transform().childCount(), 6);
    EXPECT_EQ(ball().numNode, 0);
    Headless::Frames(30);
    EXPECT_EQ(ball().numNode, 20);
}

// A player's song may have thousands of tiles: its level is built many tiles a frame, within a
// share of each frame, while a catalogue level keeps to one a frame.
TEST_F(SpawnNodeTest, APlayersSongIsBuiltManyTilesAFrame) {
    const int tiles = 2000, id = MySongs::kFirstId;
    WriteMap(id, MapJson(StraightMap(tiles)));
    world.spawner->SpawnLevel(id);
    int frames = 0;
    // The frame limit ends the loop when a build never completes, and the assertion after it then
    // fails instead of the test hanging.
    while (ball().numNode == 0 && frames < tiles) {
        Headless::Frame();
        ++frames;
    }
    ASSERT_EQ(ball().numNode, tiles);
    // At most 199 frames for 2000 tiles, so the build has to average more than ten tiles a frame.
    EXPECT_LT(frames, tiles / 10) << "frames to build " << tiles << " tiles";
    ASSERT_NE(levelRoot(id), nullptr);
    EXPECT_EQ(levelRoot(id)->transform().childCount(), tiles);
    // Indexes 4 and 5 straddle the visibility boundary, which holds for the fast build too.
    for (int i : {0, 4, 5, tiles - 1}) EXPECT_EQ(tile(i).gameObject()->activeSelf(), i < 5) << "tile " << i;
    EXPECT_TRUE(info(tiles - 1).isPlusStar);
}

// Star tiles: n/3, 2n/3 and n - 1.
struct StarCase {
    int tiles;
    std::vector<int> stars;        // the star tiles
    // More than one when several of the three star positions fall on the same tile.
    int linesOnFirstStar;          // star-line children of the first star tile
};
void PrintTo(const StarCase& c, std::ostream* os) { *os << c.tiles << " tiles"; }

class SpawnStarTest : public PlayFixture, public ::testing::WithParamInterface<StarCase> {};

TEST_P(SpawnStarTest, MarksThreeStarTiles) {
    const StarCase& c = GetParam();
    WriteMap(1, MapJson(StraightMap(c.tiles)));
    SpawnAndArm(1);
    ASSERT_EQ(ball().numNode, c.tiles);
    for (int i = 0; i < c.tiles; ++i) {
        bool star = std::find(c.stars.begin(), c.stars.end(), i) != c.stars.end();
        EXPECT_EQ(info(i).isPlusStar, star) << "tile " << i;
    }
    Transform& first = tile(c.stars.front());
    int lines = 0, particles = 0;
    for (int k = 0; k < first.childCount(); ++k) {
        const std::string& name = first.GetChild(k)->gameObject()->name();
        // The comparison adds 1 for a match and 0 otherwise.
        lines += name == "StarLine";
        particles += name == "ParStarLine";
    }
    EXPECT_EQ(lines, c.linesOnFirstStar);
    EXPECT_EQ(particles, c.linesOnFirstStar);
    // The tile refers to the last pair made on it.
    Transform* lastLine = nullptr;
    // There is no early exit, so the last matching child wins; with one tile in the map, that is
    // the third line.
    for (int k = 0; k < first.childCount(); ++k)
        if (first.GetChild(k)->gameObject()->name() == "StarLine") lastLine = first.GetChild(k);
    EXPECT_EQ(info(c.stars.front()).StarLine.get(), lastLine->gameObject());
    ASSERT_TRUE(info(c.stars.front()).ParStarLine);
    EXPECT_FALSE(info(c.stars.front()).ParStarLine->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(lastLine->localPosition().y, 0.1f);
}

// Integer division decides the cases. Ten tiles give 10/3 = 3, 20/3 = 6 and 9. One tile gives 0
// three times, hence three lines on tile 0. Two tiles give 0, 4/3 = 1 and 1, so the doubled star
// is on tile 1 and the first star keeps a single line.
INSTANTIATE_TEST_SUITE_P(Counts, SpawnStarTest,
                         ::testing::Values(StarCase{10, {3, 6, 9}, 1}, StarCase{1, {0}, 3}, StarCase{2, {0, 1}, 1},
                                           StarCase{100, {33, 66, 99}, 1}),
                         [](const auto& info) { return std::to_string(info.param.tiles) + "_tiles"; });

TEST_F(SpawnNodeTest, DestroyMapRemovesTheRootWithItsTilesAndStars) {
    WriteMap(1, MapJson(StraightMap(6)));
    SpawnAndArm(1);
    // Counted after the build, so a smaller number later means that objects of the level were
    // really destroyed, not just detached.
    size_t before = Engine::Get().objectCount();
    world.spawner->DestroyMap();
    Headless::Frame();
    EXPECT_EQ(levelRoot(1), nullptr);
    EXPECT_FALSE(ball().lstNote[0]);
    EXPECT_LT(Engine::Get().objectCount(), before);
}

// A broken map is logged with the level id, leaves nothing behind and ends the run as an error.
struct BrokenMap {
    const char* name;
    const char* text;  // nullptr: no file at all
    // Text that must appear in the same log line as the level id.
    const char* reason;
};
void PrintTo(const BrokenMap& c, std::ostream* os) { *os << c.name; }

class SpawnBrokenMapTest : public PlayFixture, public ::testing::WithParamInterface<BrokenMap> {};

TEST_P(SpawnBrokenMapTest, LogsAndGoesBack) {
    Log::SetEcho(false);
    if (GetParam().text) WriteMap(2, GetParam().text);
    world.spawner->SpawnLevel(2);
    Headless::Frames(40);
    // Exactly one entry: the run may not report its error twice, nor report another result as
    // well.
    ASSERT_EQ(results, std::vector<std::string>{"error"});
    bool logged = false;
    for (const std::string& line : logLines)
        logged |= line.find("Level_2") != std::string::npos && line.find(GetParam().reason) != std::string::npos;
    EXPECT_TRUE(logged) << "no log line naming Level_2 and \"" << GetParam().reason << "\"";
    EXPECT_EQ(levelRoot(2), nullptr);
    EXPECT_FALSE(ball().isStartGame);
    EXPECT_EQ(ball().numNode, 0);
    EXPECT_FALSE(screen().gameObject()->activeSelf());  // the screen went back home
}

// The first field becomes part of the test's name, so it must be unique and made of letters and
// digits. The reasons for the bad types include the number, which ties the message to the
// offending value.
INSTANTIATE_TEST_SUITE_P(
    Maps, SpawnBrokenMapTest,
    ::testing::Values(BrokenMap{"Missing", nullptr, "missing"}, BrokenMap{"NotJson", "{\"ListNote\": [", "parse"},
                      BrokenMap{"NoList", "{\"Notes\": []}", "ListNote"}, BrokenMap{"Empty", "{\"ListNote\": []}", "ListNote"},
                      BrokenMap{"TypeZero", "{\"ListNote\":[{\"type\":0,\"pos\":[0,0,0],\"ismove\":0}]}", "type 0"},
                      BrokenMap{"TypeTooHigh", "{\"ListNote\":[{\"type\":9,\"pos\":[0,0,0],\"ismove\":0}]}", "type 9"},
                      BrokenMap{"ShortPos", "{\"ListNote\":[{\"type\":1,\"pos\":[0,0],\"ismove\":0}]}", "pos"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpawnNodeTest, DrawsTheBackgroundSetAnewOnEverySpawn) {
    WriteMap(1, MapJson(StraightMap(3)));
    std::set<std::string> roads;
    for (int i = 0; i < 12; ++i) {
        world.spawner->SpawnLevel(1);
        // Read before any frame runs, so the road sprite must already be set when SpawnLevel
        // returns. A fixed choice would leave a single entry in the set after twelve spawns.
        roads.insert(world.camera->SrRoad->sprite);
        Headless::Frames(4);
        world.spawner->DestroyMap();
        Headless::Frame();
    }
    EXPECT_GT(roads.size(), 1u);
}

// A new level chosen while one is still being built: the half-built one goes, the new one is whole.
TEST_F(SpawnNodeTest, ASecondSpawnDuringABuildReplacesIt) {
    WriteMap(1, MapJson(StraightMap(12)));
    WriteMap(2, MapJson(StraightMap(15, 300)));
    world.spawner->SpawnLevel(1);
    // Three frames are too few for twelve tiles at one a frame, so level 1 is still being built
    // when level 2 is asked for.
    Headless::Frames(3);
    world.spawner->SpawnLevel(2);
    SpawnAndArm(2);
    Headless::Frame();
    EXPECT_EQ(levelRoot(1), nullptr);
    ASSERT_NE(levelRoot(2), nullptr);
    EXPECT_EQ(levelRoot(2)->transform().childCount(), 15);
    ASSERT_EQ(ball().numNode, 15);
    // The matching parent shows that no tile of the abandoned level reached the ball; the
    // differing sizes, 12 and 15, tell the two levels apart as well.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(tile(i).parent(), &levelRoot(2)->transform()) << "tile " << i;
    EXPECT_EQ(screen().idLevel, 2);
}

TEST_F(SpawnNodeTest, DestroyMapDuringABuildStopsIt) {
    WriteMap(1, MapJson(StraightMap(12)));
    size_t before = Engine::Get().objectCount();
    world.spawner->SpawnLevel(1);
    Headless::Frames(3);
    world.spawner->DestroyMap();
    // Enough frames to finish all twelve tiles had the build gone on.
    Headless::Frames(20);
    EXPECT_EQ(levelRoot(1), nullptr);
    EXPECT_EQ(ball().numNode, 0);  // never handed over
    EXPECT_FALSE(ball().isStartGame);
    // The 1 is the group object that holds the segments. The exact count means that even one
    // leftover tile fails the test.
    EXPECT_EQ(Engine::Get().objectCount(), before + scene::kSegments + 1);  // only the road-segment group
}

// A tile template without its InfoNode fails the build and leaves no clone behind.
TEST_F(SpawnNodeTest, ATemplateWithoutInfoNodeLeavesNothing) {
    Log::SetEcho(false);
    Prefabs::Register("Bare", [] { return GameObject::Create("Bare"); });
    // The template is replaced in every set, since the spawn picks the set and any of them may
    // come up.
    for (auto& set : world.spawner->lstNODE) set[0] = "Bare";
    WriteMap(1, MapJson(StraightMap(3)));
    world.spawner->SpawnLevel(1);
    Headless::Frames(3);
    EXPECT_EQ(results, std::vector<std::string>{"error"});
    // A clone that was never attached to the level would show up among the engine's root objects.
    for (Transform* t : Engine::Get().roots())
        EXPECT_NE(t->gameObject()->name(), "Bare") << "a clone outside the level root";
}
