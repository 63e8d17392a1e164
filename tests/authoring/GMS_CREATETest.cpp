// The level recorder in its own scene, headless: the keys, the forward motion and the camera, the
// kept recording, K's load and log line, L's side digits and export, and the faults that change nothing.
#include "authoring/GMS_CREATE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "authoring/MapCheck.h"
#include "platform/app/Headless.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/io/Files.h"
#include "scene/RecorderScene.h"
#include "support/TestSupport.h"

using namespace zuv;
using scene::RecorderScene;

namespace {

// Returns the whole file as text. A file that cannot be opened gives an empty string and no
// failure of its own, so the caller's comparison has to catch it.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A kept recording written by hand: each tile with its template number, x, y and extra sub-objects.
struct HandTile {
    int type;
    float x, y;
    std::vector<std::pair<std::string, float>> extra;  // marker name, its local x
};

// Builds the text of a recording as K reads it. Tiles are named "1", "2" and so on in list order,
// and their template is "RecNote_" plus the type number.
std::string HandTemplate(const std::vector<HandTile>& tiles) {
    nlohmann::json list = nlohmann::json::array();
    int name = 1;
    for (const HandTile& t : tiles) {
        // Each tile gets these two sub-objects, so a tile without markers has exactly two
        // children. The stripping test counts on that number.
        nlohmann::json subs = {{{"name", "Glow"}, {"pos", {0, 0, 0}}}, {{"name", "NodeOn"}, {"pos", {0, 0, 0}}}};
        for (const auto& [sub, x] : t.extra) subs.push_back({{"name", sub}, {"pos", {x, 0, 0}}});
        list.push_back({{"name", std::to_string(name++)},
                        {"template", "RecNote_" + std::to_string(t.type)},
                        {"pos", {t.x, t.y, 0}},
                        {"sub", subs}});
    }
    return nlohmann::json{{"name", "hand"}, {"tiles", list}}.dump();
}

// Gives each test a new recorder scene at level 5 and 1000 units a second, with recordings and
// exports going to one temporary folder. The engine is reset in TearDown, before the members are
// destroyed, so the folder outlives the scene that writes to it.
class GMS_CREATETest : public ::testing::Test {
protected:
    static constexpr int kLevel = 5;
    static constexpr float kSpeed = 1000;

    void SetUp() override {
        Headless::Install();
        // The device is shared by all tests in the process, so it is opened only if an earlier
        // test has not done so.
        if (!AudioDevice::IsOpen()) AudioDevice::Open(true);
        Engine::Get().advanceAudio = AudioDevice::Advance;
        Files::SetDataDir(dir.File("data"));
        RecorderScene::Settings s;
        s.level = kLevel;
        s.speed = kSpeed;
        // 60,000 silent mono samples at 1000 Hz make a 60 s song, longer than any recording here,
        // at little cost in memory.
        s.song = AudioClip::FromSamples(std::vector<float>(60 * 1000, 0.0f), 1, 1000, "song");
        s.outDir = dir.path;
        recorder = RecorderScene::Build(s);
        Headless::Frame();  // first-activation steps
    }
    void TearDown() override { Engine::Get().Reset(); }

    // Sends all the keys before running a single frame, so that they are handled together.
    // Separate calls put each key in its own frame.
    void Press(std::initializer_list<Key> keys) {
        for (Key k : keys) Headless::KeyPress(k);
        Headless::Frame();
    }
    void Press(Key key) { Press({key}); }

    Transform& map() { return *recorder->MAP; }
    // Counts from 0 while the tile names count from 1: tile(0) is the object named "1".
    Transform& tile(int i) { return *map().GetChild(i); }
    // Writes a recording under the name K looks for. K loads level idCreate + 1, so with the
    // initial 5 the file must be kept as 6.
    void Keep(int id, const std::string& text) {
        std::ofstream(dir.File("level_" + std::to_string(id) + ".template.json")) << text;
    }
    // The exported map starts with a capital "Level_", the kept recording with a small "level_"
    // and ends in ".template.json".
    std::string Exported(int id) { return dir.File("Level_" + std::to_string(id) + ".json"); }

    test::TempDir dir;
    test::LogCapture log;
    // Belongs to the scene, not to the fixture; it must not be used after the engine is reset.
    GMS_CREATE* recorder = nullptr;
};

// [SECTION] Recording

TEST_F(GMS_CREATETest, SpaceStartsOnceAndTileNamesRunAcrossAllKeys) {
    EXPECT_FALSE(recorder->isRun);
    Press(Key::Space);
    EXPECT_TRUE(recorder->isRun);
    EXPECT_TRUE(recorder->aSource->IsPlaying()) << "the song starts with the recording";
    EXPECT_EQ(map().gameObject()->name(), "level_5");
    // Space itself places the first tile at the origin, which is why the later indices in these
    // tests start one higher than the keys pressed.
    ASSERT_EQ(map().childCount(), 1);
    EXPECT_EQ(tile(0).gameObject()->name(), "1");
    EXPECT_EQ(tile(0).position(), (Vector3{0, 0, 0}));

    Headless::Frames(10);
    Press(Key::Space);
    EXPECT_EQ(map().childCount(), 1) << "a second Space places nothing";
    Press(Key::A);
    Press(Key::Z);
    Press({Key::X, Key::E});  // one frame, both take effect in the table's order
    ASSERT_EQ(map().childCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tile(i).gameObject()->name(), std::to_string(i + 1));
    EXPECT_EQ(recorder->countNote, 5);
    EXPECT_EQ(tile(3).position().y, tile(4).position().y) << "X and E in one frame share the recorder's y";
}

TEST_F(GMS_CREATETest, LaneKeysUseTheirTemplatesXBeforeAndDuringRecording) {
    const Key keys[] = {Key::A, Key::S, Key::D, Key::F, Key::Q, Key::W, Key::E};
    for (Key k : keys) Press(k);
    ASSERT_EQ(map().childCount(), 7);
    for (int i = 0; i < 7; ++i) {
        // The x table counts from 0 and its first entry belongs to template 1, which has no lane
        // key. A, the first key, places template 2 and so uses entry 1; E uses entry 7 for
        // template 8.
        EXPECT_FLOAT_EQ(tile(i).position().x, RecorderScene::kNoteX[i + 1]) << "key " << i;
        EXPECT_FLOAT_EQ(tile(i).position().y, 0.0f) << "before recording: the recorder's starting y";
    }
    Press(Key::Space);
    Headless::RunSeconds(1.0);
    const float y = recorder->transform().position().y;
    Press(Key::D);
    // Seven lane tiles and the one from Space fill indices 0 to 7, so D's tile is index 8.
    EXPECT_FLOAT_EQ(tile(8).position().x, 80.0f);
    // y was read before the press, and the press runs one more frame. The tile therefore lies one
    // frame of forward motion beyond y.
    EXPECT_NEAR(tile(8).position().y, y + kSpeed * static_cast<float>(Headless::frameSeconds()), 0.01f);
}

TEST_F(GMS_CREATETest, TilesLieSpeedTimesTheirTimeAheadAndTheCameraFollows) {
    Press(Key::Space);
    const double start = Time::time();
    Headless::RunSeconds(2.5);
    Press(Key::Z);
    const double elapsed = Time::time() - start;
    // The recorder moves in physics steps: within one of them of speed x time.
    EXPECT_NEAR(tile(1).position().y, kSpeed * elapsed, kSpeed * Time::fixedDeltaTime() + 0.01);
    Vector3 cam = recorder->Cam->position();
    EXPECT_NEAR(cam.y, recorder->transform().position().y - 600, 25.0f) << "the camera closes most of the gap each frame";
    EXPECT_FLOAT_EQ(cam.z, -1400.0f) << "the follow keeps the camera's height";
    EXPECT_EQ(recorder->transform().eulerAngles(), (Vector3{0, 0, 0}));
}

TEST_F(GMS_CREATETest, RandomTilesTakeEveryWholeXFromMinus210To210) {
    Press(Key::Space);
    std::set<int> seen;
    // Called directly rather than by key, so 3000 tiles are placed without running a frame. The
    // argument alternates, starting with false.
    for (int i = 0; i < 3000; ++i) recorder->SPAWNNODE_1(i % 2 == 1);
    for (int i = 1; i < map().childCount(); ++i) {
        float x = tile(i).position().x;
        ASSERT_EQ(x, std::floor(x));
        ASSERT_GE(x, -210.0f);
        ASSERT_LE(x, 210.0f);
        seen.insert(static_cast<int>(x));
        // Child 0 is the tile from Space, so call i makes child i + 1. The odd calls, which pass
        // true, therefore appear at even indices.
        bool marked = tile(i).gameObject()->Find(GMS_CREATE::kMoveMark) != nullptr;
        ASSERT_EQ(marked, i % 2 == 0) << "X marks its tile as moving, Z does not";
    }
    // Whole numbers from -210 to 210 are 421 values, so 3000 even draws hit each about seven
    // times. A range that leaves out one end would show here.
    EXPECT_TRUE(seen.count(-210));
    EXPECT_TRUE(seen.count(210));
}

// [SECTION] Keeping and exporting

TEST_F(GMS_CREATETest, EscapeKeepsTheRecordingWhichKAndLTurnIntoAPlayableMap) {
    bool ended = false;
    recorder->onEnd = [&ended] { ended = true; };
    Press(Key::Space);
    Headless::RunSeconds(0.5);
    Press(Key::A);
    Headless::RunSeconds(0.5);
    Press(Key::X);
    Headless::RunSeconds(0.5);
    Press(Key::E);
    // The positions are copied while the tiles are still in the scene, as the reference for what
    // comes back after saving, loading and exporting.
    std::vector<Vector3> placed;
    for (int i = 0; i < map().childCount(); ++i) placed.push_back(tile(i).position());
    Press(Key::Escape);
    EXPECT_TRUE(ended);
    ASSERT_TRUE(Files::Exists(dir.File("level_5.template.json")));

    // idCreate is set one below the wanted level, because K adds one and keeps the new number only
    // when the load succeeds.
    recorder->idCreate = 4;  // K loads the next level's recording
    Press(Key::K);
    ASSERT_TRUE(recorder->obj);
    EXPECT_EQ(recorder->obj->name(), "level_5");
    EXPECT_EQ(recorder->idCreate, 5);
    Press(Key::L);
    std::string text = ReadAll(Exported(5));
    MapCheck check;
    check.speed = kSpeed;
    MapReport report = check.CheckText(text);
    EXPECT_TRUE(report.Clean()) << text;
    ASSERT_EQ(report.tiles.size(), placed.size());
    // In order of placing: Space gives template 1, A gives 2, X gives 1 and E gives 8. Only X's
    // tile, index 2, is a moving one.
    const int types[] = {1, 2, 1, 8};
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_FLOAT_EQ(report.tiles[i].x, placed[i].x) << i;
        EXPECT_NEAR(report.tiles[i].y, placed[i].y, 1.0f) << i;  // whole units from tile 5 on
        EXPECT_EQ(report.tiles[i].type, types[i]) << i;
        EXPECT_EQ(report.tiles[i].moving, i == 2) << i;
    }
    // L again writes the same map: the records are made anew, not appended.
    Press(Key::L);
    EXPECT_EQ(ReadAll(Exported(5)), text);
}

TEST_F(GMS_CREATETest, TwoKPressesLoadTheNextTwoRecordingsAndExportUnderTheSecond) {
    Keep(6, HandTemplate({{1, 0, 0, {}}, {2, -240, 500, {}}}));
    Keep(7, HandTemplate({{1, 0, 0, {}}, {3, -80, 400, {}}, {4, 80, 800, {}}}));
    Press(Key::K);
    // Kept as a plain pointer, because the second K points recorder->obj at the new clone.
    GameObject* first = recorder->obj.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "level_6");
    Press(Key::K);
    ASSERT_TRUE(recorder->obj);
    EXPECT_EQ(recorder->obj->name(), "level_7");
    EXPECT_EQ(recorder->idCreate, 7);
    EXPECT_FALSE(first->isDestroyed()) << "the clone of the earlier K stays";
    // The first three STAR numbers are one, two and three thirds of the tile count rounded down,
    // the last is half of it rounded up. Two tiles give 0, 1, 2 and 1; three tiles give 1, 2, 3
    // and 2.
    EXPECT_TRUE(log.Heard("STAR: 0 : 1 : 2 : 1-------TEXT: 1 : 1 : 1 : 1"));
    EXPECT_TRUE(log.Heard("STAR: 1 : 2 : 3 : 2-------TEXT: 1 : 1 : 2 : 2"));
    Press(Key::L);
    // L writes only the recording loaded last, under the current idCreate; the earlier clone still
    // in the scene is not exported.
    EXPECT_FALSE(Files::Exists(Exported(6)));
    MapCheck check;
    check.speed = kSpeed;
    EXPECT_EQ(check.CheckText(ReadAll(Exported(7))).tiles.size(), 3u);
}

TEST_F(GMS_CREATETest, KLogsTheStarAndTextPlacesOfTheTileCount) {
    EXPECT_EQ(GMS_CREATE::StarLine(30), "STAR: 10 : 20 : 30 : 15-------TEXT: 6 : 12 : 18 : 24");
    std::vector<HandTile> seven;
    for (int i = 0; i < 7; ++i) seven.push_back({1, 0, 500.0f * static_cast<float>(i), {}});
    Keep(6, HandTemplate(seven));
    // A recording with an empty tile list still loads, so K moves on to level 7. It is L that
    // refuses it.
    Keep(7, HandTemplate({}));
    Press(Key::K);
    EXPECT_TRUE(log.Heard("STAR: 2 : 4 : 7 : 4-------TEXT: 2 : 3 : 4 : 5"));
    Press(Key::K);
    EXPECT_TRUE(log.Heard("STAR: 0 : 0 : 0 : 0-------TEXT: 1 : 1 : 1 : 1"));
    // An empty recording exports nothing: the game cannot play a map without tiles.
    Press(Key::L);
    EXPECT_FALSE(Files::Exists(Exported(7)));
    EXPECT_TRUE(log.Heard("holds no tiles; nothing written"));
}

// K strips the markers at the end of its frame: an L in the same frame still counts them.
TEST_F(GMS_CREATETest, KStripsMarkersFromTheNextFrameAndLLogsSideDigits) {
    Keep(6, HandTemplate({
                {1, 0, 0, {{"StarLine(Clone)", 0}}},
                {1, 50, 500, {{GMS_CREATE::kMoveMark, -60}}},
                {1, -100, 1000, {{GMS_CREATE::kMoveMark, 60}}},
                {1, 250, 1500, {{GMS_CREATE::kMoveMark, -60}}},  // outside the window: no digit
                {2, -240, 2000, {{"TextLine(Clone)", 0}, {"ParticleStarLine(Clone)", 0}}},
            }));
    // Drops what was logged while the scene was built, so that only lines from this frame are
    // searched.
    log.lines.clear();
    Press({Key::K, Key::L});
    auto digits = [&] {
        std::vector<std::string> out;
        // A side digit is logged as a line of exactly two characters, which keeps out the longer
        // STAR line that K logs in the same frame. The cast is needed because isdigit is undefined
        // for negative char values.
        for (const std::string& l : log.lines)
            if (l.size() == 2 && std::isdigit(static_cast<unsigned char>(l[0]))) out.push_back(l);
        return out;
    };
    // The first character is the tile's number. Tile 1 is listed only because its StarLine marker
    // is still there in this frame; tiles 4 and 5 log nothing.
    EXPECT_EQ(digits(), (std::vector<std::string>{"13", "23", "34"}));
    Transform& loaded = recorder->obj->transform();
    // What remains is Glow and NodeOn, the two sub-objects every hand-written tile has.
    EXPECT_EQ(loaded.GetChild(0)->childCount(), 2) << "gone after the frame";
    EXPECT_EQ(loaded.GetChild(4)->childCount(), 2);
    log.lines.clear();
    Press(Key::L);
    // Tile 1 has lost its marker and drops out. Tiles 2 and 3 stay, because the move mark is not
    // among the markers K strips.
    EXPECT_EQ(digits(), (std::vector<std::string>{"23", "34"}));

    nlohmann::json map = nlohmann::json::parse(ReadAll(Exported(6)));
    std::vector<int> moving, types;
    for (const auto& r : map["ListNote"]) {
        moving.push_back(r["ismove"]);
        types.push_back(r["type"]);
        EXPECT_EQ(r["numhide"], 0);
    }
    // Tile 4 is exported as moving although it logged no digit: the move mark alone decides,
    // wherever the tile lies. The star and text markers have no influence on it.
    EXPECT_EQ(moving, (std::vector<int>{0, 1, 1, 1, 0}));
    EXPECT_EQ(types, (std::vector<int>{1, 1, 1, 1, 2}));
}

// [SECTION] Faults that change nothing

TEST_F(GMS_CREATETest, LBeforeKAndKWithoutARecordingChangeNothing) {
    Press(Key::L);
    EXPECT_TRUE(log.Heard("press K first"));
    Press(Key::K);
    EXPECT_TRUE(log.Heard("there is no recording level_6"));
    // A failed K must leave the number alone. Otherwise the next press would skip level 6 and a
    // later L would write under the wrong level.
    EXPECT_EQ(recorder->idCreate, kLevel);
    EXPECT_FALSE(recorder->obj);
    // Cut off in the middle of a tile, so the JSON itself cannot be parsed.
    Keep(6, "{\"tiles\": [ {\"name\": \"1\"");
    Press(Key::K);
    EXPECT_TRUE(log.Heard("level_6 cannot be loaded"));
    // Well-formed JSON whose template name matches no known tile, so the load fails at a later
    // step than the one before.
    Keep(6, R"({"tiles": [{"name": "1", "template": "Elsewhere", "pos": [0, 0, 0], "sub": []}]})");
    Press(Key::K);
    EXPECT_TRUE(log.Heard("none of Note1..Note8"));
    EXPECT_EQ(recorder->idCreate, kLevel);
    EXPECT_FALSE(recorder->obj);
    Press(Key::L);
    // The folder listing catches a map written under any name, not just the expected one.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"data", "level_6.template.json"})) << "no map was written";
}

TEST_F(GMS_CREATETest, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFile) {
    Keep(6, HandTemplate({{1, 0, 0, {}}, {1, 0, 500, {}}}));
    // A plain file in the place of the folder makes the write fail without depending on access
    // rights.
    std::ofstream(dir.File("blocker")) << "a file where the export folder should be";
    recorder->exportDir = dir.File("blocker");
    Press({Key::K});
    Press({Key::L});
    EXPECT_TRUE(log.Heard("L: cannot write"));
    EXPECT_EQ(ReadAll(dir.File("blocker")), "a file where the export folder should be");
}

}  // namespace

// A recording's tiles lie wherever the recorder's forward motion had got to, between whole units;
// the export rounds them to the nearest whole unit, since the game would drop the fraction from
// tile 5 on and bring those landings early.
TEST_F(GMS_CREATETest, TheExportRoundsPositionsToWholeUnits) {
    // Fractions on both sides of a half, before and after tile 5. The exact halves go up, 900.5 to
    // 901 and 2700.5 to 2701, while 3150.49 goes down to 3150.
    const float ys[] = {0, 450.4f, 900.5f, 1350.7f, 1800.2f, 2250.6f, 2700.5f, 3150.49f};
    std::vector<HandTile> tiles;
    for (float y : ys) tiles.push_back({2, -80.4f, y, {}});
    Keep(kLevel, HandTemplate(tiles));
    recorder->idCreate = kLevel - 1;
    Press(Key::K);
    Press(Key::L);
    const nlohmann::json map = nlohmann::json::parse(ReadAll(Exported(kLevel)));
    ASSERT_EQ(map["ListNote"].size(), std::size(ys));
    for (size_t i = 0; i < std::size(ys); ++i) {
        const nlohmann::json& pos = map["ListNote"][i]["pos"];
        // Compared exactly, since whole numbers of this size are stored in a double without error.
        // -80.4 has to become -80, which also covers rounding of a negative x.
        EXPECT_EQ(pos[0].get<double>(), -80) << i;
        EXPECT_EQ(pos[1].get<double>(), std::round(ys[i])) << i;
    }
    MapCheck check;
    check.speed = kSpeed;
    // Rounding shifts each tile by up to half a unit; the map must still pass the check at the
    // speed it was recorded with.
    MapReport report = check.CheckText(map.dump());
    EXPECT_TRUE(report.Clean()) << map.dump();
}
