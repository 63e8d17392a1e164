// The map check: one fault per small map gives its finding and exit code, through the check itself
// and through `zuvstepper lint-map`; the shipped maps are clean; the finger's reach is the game's.
#include "authoring/MapCheck.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

// Brace lists fill the fields in this order, so z comes last although "pos" is written x, y, z:
// {0, 4000, 1, 0, -40} is a still tile of type 1 at y 4000 with z = -40.
struct Rec {
    double x, y;
    int type = 1;
    int ismove = 0;
    double z = 0;
};

// Builds the text of a map file from the records, one "ListNote" entry each, in the order given.
// The index in `recs` is therefore the tile number that a finding names. The entries always have a
// whole type and three positions, so maps broken in those fields have to be written out by hand.
std::string Map(const std::vector<Rec>& recs) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Rec& r : recs)
        list.push_back({{"type", r.type}, {"pos", {r.x, r.y, r.z}}, {"numhide", 0}, {"ismove", r.ismove}});
    return nlohmann::ordered_json{{"ListNote", list}}.dump();
}

// Eight still tiles on the lane's middle, half a second apart at speed 1000, then `extra`.
std::string Straight(std::vector<Rec> extra = {}, int count = 8) {
    std::vector<Rec> recs;
    // Tiles 0 to 7 stand at y 0, 500, ... 3500 by default, so the first extra record is tile 8 and
    // y 4000 keeps the rhythm. With a count of 5 the first extra record is tile 5 instead.
    for (int i = 0; i < count; ++i) recs.push_back({0, 500.0 * i});
    recs.insert(recs.end(), extra.begin(), extra.end());
    return Map(recs);
}

// One row of the table, used twice: by the parameterised test on the check itself, and by the
// command test, which writes `map` to a file named after the case.
struct Case {
    const char* name;
    std::string map;
    int exitCode;   // 0 clean, 1 warnings, 2 unplayable
    int tile;       // the finding's tile; -1 the map as a whole
    const char* says;  // part of the finding's text
    // At 0 the check has no song end to measure against: the straight map is clean without a
    // length, yet gets a warning at 3 seconds.
    float songSeconds = 0;
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> Cases() {
    // These four maps are raw text because Map() cannot express them: it always writes a type, and
    // exactly three numbers in "pos".
    const std::string badPos = R"({"ListNote":[{"type":1,"pos":[0,0],"numhide":0,"ismove":0}]})";
    const std::string noType = R"({"ListNote":[{"pos":[0,0,0],"numhide":0,"ismove":0}]})";
    const std::string fractionType = R"({"ListNote":[{"type":2.5,"pos":[0,0,0],"numhide":0,"ismove":0}]})";
    const std::string fourPos = R"({"ListNote":[{"type":1,"pos":[0,0,0,7],"numhide":0,"ismove":0}]})";
    // Distances turn into times at speed 1000: 80 units are 0.08 s and 10 units are 0.01 s, less
    // than a 60 fps frame. A jump from x -300 to 300 is unplayable in 0.08 s but only a warning in
    // 0.25 s, where it needs 2400 units a second. The straight map's last tile lands at 3.5 s, so
    // songs of 3, 4.5 and 5.5 s end before it, 1 s after it and 2 s after it. Each faulty map must
    // give exactly one finding, so a new row may not trip a second rule by accident.
    return {
        {"Clean", Straight(), 0, -1, ""},
        {"NotJson", "{\"ListNote\": [", 2, -1, "not a JSON document"},
        {"NoListNote", R"({"Notes": []})", 2, -1, "no \"ListNote\""},
        {"EmptyListNote", R"({"ListNote": []})", 2, -1, "holds no tiles"},
        {"RecordNotAnObject", R"({"ListNote": [3]})", 2, 0, "not a JSON object"},
        {"PosOfTwoNumbers", badPos, 2, 0, "three numbers"},
        {"PosOfFourNumbers", fourPos, 1, 0, "first three"},
        {"NoType", noType, 2, 0, "\"type\" is missing"},
        {"TypeWithoutTemplate", Straight({{0, 4000, 9}}), 2, 8, "type 9 has no tile template"},
        {"TypeWithAFraction", fractionType, 1, 0, "is read as 2"},
        {"YWithAFractionFromTileFive", Straight({{0, 4000.4}}), 1, 8, "y 4000.4 is read as 4000"},
        {"YWithAFractionBeforeTileFive", Map({{0, 0}, {0, 500.5}}), 0, -1, ""},
        {"IsMoveTwo", Straight({{0, 4000, 1, 2}}), 1, 8, "only 1 sways"},
        {"OffTheLaneSurface", Straight({{0, 4000, 1, 0, -40}}), 1, 8, "z = -40"},
        {"OffTheLane", Straight({{500, 4500}, {0, 5500}}), 1, 8, "off the lane"},
        {"BehindTheStart", Map({{0, -100}, {0, 400}}), 2, 0, "behind the ball's start"},
        {"YDecreases", Straight({{0, 3000}}), 2, 8, "behind tile 7"},
        {"SameY", Straight({{0, 3500}}), 2, 8, "same forward distance as tile 7"},
        {"LessThanAFrame", Straight({{0, 3510}}), 2, 8, "within one frame at 60 fps"},
        {"JumpTooWideForAFinger", Straight({{-300, 4000}, {300, 4080}}), 2, 9, "at most 288"},
        {"JumpFasterThanMostPlayers", Straight({{-300, 4000}, {300, 4250}}), 1, 9, "faster than most players"},
        {"StartFarFromTileZero", Map({{200, 0}, {0, 500}}), 2, 0, "no time to move"},
        {"StartOnAMovingTile", Map({{0, 0, 1, 1}, {0, 500}}), 1, 0, "no time to move"},
        // A still tile at the lane's edge 0.08 s before a moving one: it is reachable from where the
        // moving tile's map puts it, but not from the far end of its sway.
        {"SwayMakesTheLandingImpossible", Straight({{380, 4000}, {0, 4080, 1, 1}}), 2, 9, "anywhere in its sway"},
        {"TileAfterTheSongEnds", Straight(), 1, 7, "after the song has ended", 3.0f},
        {"LastTileTooCloseForTheWinFlight", Straight(), 1, 7, "win flight", 4.5f},
        {"LastTileLeavesTheWinFlightItsSong", Straight(), 0, -1, "", 5.5f},
    };
}

class MapCheckTable : public ::testing::TestWithParam<Case> {};

TEST_P(MapCheckTable, OneFaultGivesItsFindingAndExitCode) {
    const Case& c = GetParam();
    MapCheck check;
    // The speed is fixed for the whole table, because the time between tiles, and with it the
    // expected finding, depends on it.
    check.speed = 1000;
    check.songSeconds = c.songSeconds;
    MapReport report = check.CheckText(c.map);
    std::string all;
    for (const MapFinding& f : report.findings) all += f.Line() + "\n";
    EXPECT_EQ(report.ExitCode(), c.exitCode) << all;
    // A clean case has no finding to look at, so it ends here; `tile` and `says` go unused.
    if (c.exitCode == 0) {
        EXPECT_TRUE(report.Clean()) << all;
        return;
    }
    // Exactly one finding is required, which also shows that a fault does not set off follow-up
    // findings. The assertion must stop the test here, since the next line indexes the list.
    ASSERT_EQ(report.findings.size(), 1u) << all;
    const MapFinding& f = report.findings[0];
    EXPECT_EQ(f.tile, c.tile) << all;
    EXPECT_EQ(f.severity, c.exitCode == 2 ? MapSeverity::Unplayable : MapSeverity::Warning) << all;
    EXPECT_NE(f.text.find(c.says), std::string::npos) << all;
    // rfind with start 0 can match only at the beginning, so this checks that the line opens with
    // "map: " or with, say, "tile 8: ".
    EXPECT_EQ(f.Line().rfind(c.tile < 0 ? "map: " : "tile " + std::to_string(c.tile) + ": ", 0), 0u) << f.Line();
}

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits only, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Maps, MapCheckTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// From tile 5 on the game keeps only the whole part of y: two records a fraction apart are one place.
TEST(MapCheck, ReadsYAsTheGamePlacesTiles) {
    MapCheck check;
    check.speed = 1000;
    MapReport early = check.CheckText(Map({{0, 0}, {0, 500.9}}));
    EXPECT_FLOAT_EQ(early.tiles[1].y, 500.9f) << "records 0-4 keep their fraction";
    // Five straight tiles take the indices 0 to 4, so the extra records are tiles 5 and 6, the
    // first ones to lose their fraction. Both 3999.2 and 3999.9 become 3999.
    MapReport late = check.CheckText(Straight({{0, 3999.2}, {0, 3999.9}}, 5));
    // Each of the two tiles is told about its dropped fraction, and tile 6 also about sharing tile
    // 5's place. The findings come in tile order, so the shared place is the last one.
    ASSERT_EQ(late.findings.size(), 3u);
    EXPECT_EQ(late.findings[0].tile, 5);
    EXPECT_NE(late.findings[0].text.find("drops the fraction"), std::string::npos);
    EXPECT_EQ(late.findings[2].tile, 6);
    EXPECT_NE(late.findings[2].text.find("same forward distance"), std::string::npos);
    EXPECT_FLOAT_EQ(late.tiles[6].y, 3999.0f);
}

// Two moving tiles sway in one phase: close together in time they stay close in x.
TEST(MapCheck, ConsecutiveMovingTilesShareTheirSway) {
    MapCheck check;
    check.speed = 1000;
    MapTile a{1, 0, 0, 0, true}, b{1, 0, 100, 0, true};
    // Distance gives the widest gap over the whole sway. Two sines of amplitude 220 and rate
    // 1000/600 per second, 0.1 s apart, differ by at most 2 * 220 * sin(rate * 0.05), about 36.6
    // units, far less than the 440 between the two ends of a sway.
    EXPECT_NEAR(check.Distance(a, b, 0.1f), 2 * 220 * std::sin(1000.0f / 600 * 0.05f), 0.01f);
    // A full period is 1200 * pi / 1000, about 3.77 s. Half of it puts the tiles at opposite ends,
    // 220 to each side.
    EXPECT_NEAR(check.Distance(a, b, 1200 * 3.14159265f / 1000 / 2), 440.0f, 0.5f) << "half a period apart";
    MapTile still{1, -100, 0, 0, false};
    // With only one tile moving, the phase does not matter: the worst case is the far end of the
    // sway, 100 + 220 = 320, whichever tile comes first.
    EXPECT_FLOAT_EQ(check.Distance(still, b, 0.5f), 320.0f);
    EXPECT_FLOAT_EQ(check.Distance(b, still, 0.5f), 320.0f);
}

TEST(MapCheck, DemandIsTheSidewaysSpeedOfEachJump) {
    MapCheck check;
    check.speed = 1000;
    // The jumps are 200 and 300 units wide and take 0.5 s each, which gives 400 and 600 units a
    // second. The first tile has no jump before it, so its demand is 0, and the list still has one
    // entry per tile.
    MapReport report = check.CheckText(Map({{0, 0}, {200, 500}, {-100, 1000}}));
    ASSERT_EQ(report.demand.size(), 3u);
    EXPECT_FLOAT_EQ(report.demand[0], 0.0f);
    EXPECT_FLOAT_EQ(report.demand[1], 400.0f);
    EXPECT_FLOAT_EQ(report.demand[2], 600.0f);
    EXPECT_FLOAT_EQ(report.maxDemand, 600.0f);
}

// [SECTION] The shipped maps and the command

struct Level {
    int id;
    float speed;
    float songSeconds;
};

// Reads the catalogue from the source tree, but the song lengths from the notes generated in the
// build tree.
std::vector<Level> ShippedLevels() {
    std::ifstream in(std::string(ZUV_SOURCE_DIR) + "/content/Level.json");
    nlohmann::json catalogue = nlohmann::json::parse(in);
    std::vector<Level> levels;
    for (const auto& l : catalogue["Level"]) {
        int id = l["id"];
        std::ifstream notes(std::string(ZUV_BINARY_DIR) + "/content/songs/song_" + std::to_string(id) + ".notes.json");
        // Parsing without exceptions gives a discarded value for a missing or broken notes file.
        // The level then keeps length 0 and is checked without a song end, while a broken
        // catalogue above throws and fails the test.
        nlohmann::json n = nlohmann::json::parse(notes, nullptr, false);
        float length = n.is_object() ? n.value("length", 0.0f) : 0.0f;
        levels.push_back({id, l["speed"].get<float>(), length});
    }
    return levels;
}

std::string ShippedMap(int id) {
    return std::string(ZUV_BINARY_DIR) + "/content/LevelData/Level_" + std::to_string(id) + ".json";
}

struct Command {
    int exitCode = -1;
    std::string output;
};

// Runs the command through the shell with both output streams in one file. `args` is pasted in
// unquoted, so the shell splits it at spaces.
Command LintMap(const std::string& args) {
    zuv::test::TempDir dir;
    std::string out = dir.File("out.txt");
    std::string cmd = std::string(ZUV_BINARY_DIR) + "/zuvstepper lint-map " + args + " >" + out + " 2>&1";
    int status = std::system(cmd.c_str());
    Command c;
    // -1 stands for an abnormal end and equals none of the exit codes the tests expect.
    c.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(out);
    c.output.assign(std::istreambuf_iterator<char>(o), {});
    return c;
}

TEST(MapCheck, EveryShippedLevelIsClean) {
    auto levels = ShippedLevels();
    ASSERT_FALSE(levels.empty());
    for (const Level& l : levels) {
        std::ifstream in(ShippedMap(l.id));
        std::string text((std::istreambuf_iterator<char>(in)), {});
        MapCheck check;
        check.speed = l.speed;
        check.songSeconds = l.songSeconds;
        MapReport report = check.CheckText(text);
        // ADD_FAILURE does not stop the test, so one run lists every finding of all levels.
        for (const MapFinding& f : report.findings) ADD_FAILURE() << "level " << l.id << ": " << f.Line();
    }
}

TEST(LintMap, ShippedMapsExitZero) {
    for (const Level& l : ShippedLevels()) {
        // The speed goes in as a whole number, as std::to_string would print a float with six
        // decimals.
        Command c = LintMap(ShippedMap(l.id) + " --speed " + std::to_string(static_cast<int>(l.speed)) +
                            " --song-seconds " + std::to_string(l.songSeconds));
        EXPECT_EQ(c.exitCode, 0) << c.output;
        EXPECT_NE(c.output.find("clean"), std::string::npos) << c.output;
    }
}

// The command prints one line per finding with the tile index, and exits by the worst of them.
TEST(LintMap, PrintsEachFindingAndExitsByTheWorst) {
    zuv::test::TempDir dir;
    for (const Case& c : Cases()) {
        if (c.songSeconds > 0) continue;  // song lengths are covered by the table above
        std::string path = dir.File(std::string(c.name) + ".json");
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the command reads it.
        std::ofstream(path) << c.map;
        Command run = LintMap(path + " --speed 1000");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.output;
        if (c.exitCode == 0) continue;
        // The command puts the file's path before the same "map: " or "tile N: " opening that the
        // finding's own line has.
        std::string line = path + ": " + (c.tile < 0 ? std::string("map") : "tile " + std::to_string(c.tile)) + ": ";
        EXPECT_NE(run.output.find(line), std::string::npos) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << "\n" << run.output;
    }
    // A file that does not exist counts like an unplayable map, exit code 2.
    Command missing = LintMap(dir.File("none.json") + " --speed 1000");
    EXPECT_EQ(missing.exitCode, 2) << missing.output;
}

}  // namespace
