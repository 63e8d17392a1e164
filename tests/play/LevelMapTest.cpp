// The level map's one reader and writer: each record the game cannot use is named once, with the
// line the map check prints; what is written reads back as the same tiles, in the text the game's
// maps have always had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/LevelMap.h"

namespace {

// Joins the findings in the order the reader made them, one per line, so a single comparison
// checks their wording, number and order; an empty string means there were none.
std::string Lines(const LevelMap& map) {
    std::string all;
    for (const MapFinding& f : map.findings) all += f.Line() + "\n";
    return all;
}

// The record goes in as raw text, so a case may pass something that is no object at all, such as
// 3. It is the sole entry and so is reported as tile 0.
std::string OneRecord(const std::string& record) {
    return "{\"ListNote\":[" + record + "]}";
}

struct RecordCase {
    const char* name;
    std::string record;
    const char* lines;  // every finding, in order
    // False once any finding makes the map unplayable; warnings alone leave it true.
    bool readable;
};
// GoogleTest finds this by argument type and prints the name for a failing case instead of the
// struct's raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelMapRecordTest : public ::testing::TestWithParam<RecordCase> {};

// The 8 passed to the reader is the number of tile templates, which sets the highest type it
// accepts and the range quoted in the message.
TEST_P(LevelMapRecordTest, NamesWhatTheGameReadsOtherwiseOrCannotUse) {
    const RecordCase& c = GetParam();
    LevelMap map = LevelMap::Read(OneRecord(c.record), 8);
    EXPECT_EQ(Lines(map), c.lines);
    // Refusal is null when the findings are warnings only, and a refused map hands over no tiles,
    // so these two checks must agree.
    EXPECT_EQ(map.Refusal() == nullptr, c.readable);
    EXPECT_EQ(map.tiles.size(), c.readable ? 1u : 0u);
}

// Fractions are cut towards zero before the range check: 2.5 becomes 2 and passes with a warning,
// while -1.5 becomes -1, not -2, and then also fails the range, which is why that case expects two
// lines.
INSTANTIATE_TEST_SUITE_P(
    Records, LevelMapRecordTest,
    ::testing::Values(
        RecordCase{"Clean", R"({"type":8,"pos":[-40,0,0],"numhide":3,"ismove":1})", "", true},
        RecordCase{"NotAnObject", "3", "tile 0: unplayable: the record is not a JSON object\n", false},
        RecordCase{"ShortPos", R"({"type":1,"pos":[0,0],"ismove":0})",
                   "tile 0: unplayable: \"pos\" is not an array of three numbers\n", false},
        RecordCase{"PosNotArray", R"({"type":1,"pos":"0,0,0","ismove":0})",
                   "tile 0: unplayable: \"pos\" is not an array of three numbers\n", false},
        RecordCase{"PosText", R"({"type":1,"pos":[0,"1",0],"ismove":0})",
                   "tile 0: unplayable: \"pos\" is not an array of three numbers\n", false},
        // One finding per record: the position is read first, and the bad type goes unsaid.
        RecordCase{"ShortPosAndBadType", R"({"type":0,"pos":[0,0]})",
                   "tile 0: unplayable: \"pos\" is not an array of three numbers\n", false},
        RecordCase{"NoType", R"({"pos":[0,0,0],"ismove":0})",
                   "tile 0: unplayable: \"type\" is missing or not a number\n", false},
        RecordCase{"TypeText", R"({"type":"1","pos":[0,0,0],"ismove":0})",
                   "tile 0: unplayable: \"type\" is missing or not a number\n", false},
        RecordCase{"TypeZero", R"({"type":0,"pos":[0,0,0],"ismove":0})",
                   "tile 0: unplayable: type 0 has no tile template (types 1 to 8)\n", false},
        RecordCase{"TypeNine", R"({"type":9,"pos":[0,0,0],"ismove":0})",
                   "tile 0: unplayable: type 9 has no tile template (types 1 to 8)\n", false},
        RecordCase{"TypeFraction", R"({"type":2.5,"pos":[0,0,0],"ismove":0})",
                   "tile 0: warning: \"type\" 2.5 is read as 2\n", true},
        RecordCase{"NegativeFraction", R"({"type":-1.5,"pos":[0,0,0],"ismove":0})",
                   "tile 0: warning: \"type\" -1.5 is read as -1\n"
                   "tile 0: unplayable: type -1 has no tile template (types 1 to 8)\n",
                   false},
        RecordCase{"FourNumbers", R"({"type":1,"pos":[0,0,0,7],"ismove":0})",
                   "tile 0: warning: \"pos\" holds 4 numbers; the game reads the first three\n", true},
        RecordCase{"NoMove", R"({"type":1,"pos":[0,0,0]})",
                   "tile 0: warning: \"ismove\" is missing or not a number: a still tile\n", true},
        RecordCase{"MoveTwo", R"({"type":1,"pos":[0,0,0],"ismove":2})",
                   "tile 0: warning: \"ismove\" 2 makes a still tile; only 1 sways\n", true},
        RecordCase{"OffTheSurface", R"({"type":1,"pos":[0,0,-12.5],"ismove":0})",
                   "tile 0: warning: lies off the lane's surface (z = -12.5; the lane is z = 0)\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct DocumentCase {
    const char* name;
    const char* text;
    // Only the start of the message after "map: unplayable: ", so a case need not spell out the
    // parser's own detail, such as the byte position.
    const char* says;
};
void PrintTo(const DocumentCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelMapDocumentTest : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(LevelMapDocumentTest, IsRefusedAsAWhole) {
    LevelMap map = LevelMap::Read(GetParam().text, 8);
    // Has to stop the test on failure, because the lines below read findings[0].
    ASSERT_EQ(map.findings.size(), 1u) << Lines(map);
    // Compares addresses: the refusal is a pointer into the map's own findings, so it is good only
    // as long as they are.
    EXPECT_EQ(map.Refusal(), &map.findings[0]);
    // -1 marks a finding about the whole document instead of one record.
    EXPECT_EQ(map.findings[0].tile, -1);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(map.findings[0].Line().rfind(std::string("map: unplayable: ") + GetParam().says, 0), 0u)
        << Lines(map);
    EXPECT_TRUE(map.tiles.empty());
}

// An array at the top level is refused in the same words as a missing list, even when an object
// inside it holds a "ListNote".
INSTANTIATE_TEST_SUITE_P(
    Documents, LevelMapDocumentTest,
    ::testing::Values(
        DocumentCase{"NotJson", "{\"ListNote\": [", "not a JSON document: JSON parse error at byte"},
        DocumentCase{"NoList", R"({"Notes": []})", "no \"ListNote\" array of tiles"},
        DocumentCase{"ListNotArray", R"({"ListNote": {"type": 1}})", "no \"ListNote\" array of tiles"},
        DocumentCase{"NotAnObject", R"([{"ListNote": []}])", "no \"ListNote\" array of tiles"},
        DocumentCase{"Empty", R"({"ListNote": []})", "\"ListNote\" holds no tiles"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelMapTest, NamesEveryBadRecordInRecordOrderAndRefusesAtTheFirst) {
    const std::string good = R"({"type":1,"pos":[0,0,0],"ismove":0})";
    // Tile 1 is bad under any template count; tile 3 has type 3, so whether it is bad depends on
    // the count given to the reader.
    const std::string text = "{\"ListNote\":[" + good + "," + R"({"type":1,"pos":[0,0]})" + "," + good + "," +
                             R"({"type":3,"pos":[0,9,0],"ismove":0})" + "]}";
    // Three templates in this background set: type 3 is the highest there is, type 4 is not.
    EXPECT_EQ(Lines(LevelMap::Read(text, 3)),
              "tile 1: unplayable: \"pos\" is not an array of three numbers\n");
    LevelMap map = LevelMap::Read(text, 2);
    EXPECT_EQ(Lines(map),
              "tile 1: unplayable: \"pos\" is not an array of three numbers\n"
              "tile 3: unplayable: type 3 has no tile template (types 1 to 2)\n");
    ASSERT_NE(map.Refusal(), nullptr);
    EXPECT_EQ(map.Refusal()->tile, 1);
    // The good tiles 0 and 2 are withheld too: one unplayable record empties the whole list.
    EXPECT_TRUE(map.tiles.empty());
}

TEST(LevelMapTest, KeepsTheWholeForwardDistanceFromTileFiveOnAndPlacesItFurther) {
    std::string text = "{\"ListNote\":[";
    // Kept as text so that the JSON holds exactly these spellings, 3e9 included, which is beyond
    // the range of a 32-bit int.
    const char* ys[] = {"0.5", "100.25", "200.75", "300.5", "400.5", "500.9", "-10.7", "3e9"};
    for (int i = 0; i < 8; ++i)
        text += std::string(i ? "," : "") + "{\"type\":" + std::to_string(i + 1) + ",\"pos\":[" +
                std::to_string(i * 10) + ".5," + ys[i] + ",0],\"ismove\":" + (i == 3 ? "1" : "0") + "}";
    LevelMap map = LevelMap::Read(text + "]}", 8);
    ASSERT_EQ(map.tiles.size(), 8u) << Lines(map);
    // The first five keep their fractions. From tile 5 on the value is cut towards zero and held
    // to the int range: 500.9 gives 500, -10.7 gives -10 and 3e9 gives 2147483647.
    const float y[] = {0.5f, 100.25f, 200.75f, 300.5f, 400.5f, 500, -10, 2147483647.0f};
    // From tile 5 on a tile is placed 2000 further than its y: 500 becomes 2500 and -10 becomes
    // 1990. The last sum, 2147483647 + 2000, is past the int range and must not wrap round to a
    // negative number.
    const float placed[] = {0.5f,   100.25f, 200.75f, 300.5f,
                            400.5f, 2500,    1990,    static_cast<float>(2147485647.0)};
    for (size_t i = 0; i < 8; ++i) {
        const MapTile& t = map.tiles[i];
        EXPECT_EQ(t.type, static_cast<int>(i) + 1) << "tile " << i;
        EXPECT_EQ(t.x, static_cast<float>(i) * 10 + 0.5f) << "tile " << i;
        EXPECT_EQ(t.y, y[i]) << "tile " << i;
        EXPECT_EQ(t.placedY, placed[i]) << "tile " << i;
        EXPECT_EQ(t.z, 0.0f) << "tile " << i;
        EXPECT_EQ(t.moving, i == 3) << "tile " << i;
    }
}

TEST(LevelMapTest, WhatIsWrittenReadsBackAsTheSameTiles) {
    // Fractions where the game keeps them (x, and y of the first five), whole y from tile 5 on.
    std::vector<MapTile> tiles;
    for (int i = 0; i < 12; ++i) {
        // From i = 5 the values are whole (2000 * 5 - 7 = 9993), since the reader would drop a
        // fraction there and the round trip could not match.
        const float y = i <= 4 ? 0.1f + 333.3f * static_cast<float>(i) : static_cast<float>(2000 * i - 7);
        tiles.push_back({1 + i % 8, -210.7f + 41.3f * static_cast<float>(i), y, 0, i % 3 == 2});
    }
    LevelMap map = LevelMap::Read(LevelMap::Write(tiles), 8);
    // The writer's output must not raise even a warning, so it has to include fields such as
    // "ismove".
    EXPECT_TRUE(map.findings.empty()) << Lines(map);
    ASSERT_EQ(map.tiles.size(), tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(map.tiles[i].type, tiles[i].type) << "tile " << i;
        // Exact equality on purpose: the text must carry enough digits to give back the very same
        // float. placedY is not compared, as the tiles built above never set it.
        EXPECT_EQ(map.tiles[i].x, tiles[i].x) << "tile " << i;
        EXPECT_EQ(map.tiles[i].y, tiles[i].y) << "tile " << i;
        EXPECT_EQ(map.tiles[i].z, tiles[i].z) << "tile " << i;
        EXPECT_EQ(map.tiles[i].moving, tiles[i].moving) << "tile " << i;
    }
}

// Compares the text character by character: key order, no spaces, whole numbers with ".0", and
// 12.3f in its short form without the digits a widening to double would add.
TEST(LevelMapTest, WritesTheTextTheGamesMapsHaveAlwaysHad) {
    EXPECT_EQ(
        LevelMap::Write({{1, 12.3f, 0, 0, false}, {7, 0, 500, 0, true}, {8, -0.5f, 1000.25f, 0, false}}),
        R"({"ListNote":[{"type":1,"pos":[12.3,0.0,0.0],"numhide":0,"ismove":0},)"
        R"({"type":7,"pos":[0.0,500.0,0.0],"numhide":0,"ismove":1},)"
        R"({"type":8,"pos":[-0.5,1000.25,0.0],"numhide":0,"ismove":0}]})");
    // The recorder's record keeps every number it is given.
    EXPECT_EQ(LevelMap::Record(3, 1.5f, 2, -4, 5, 2).Dump(),
              R"({"type":3,"pos":[1.5,2.0,-4.0],"numhide":5,"ismove":2})");
}

}  // namespace
