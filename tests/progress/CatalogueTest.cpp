/*
 * Feeds catalogue texts to the progress store and checks what the parser makes of them. Restart
 * puts the text into DATA::strData, and getJsonDataLevel turns it into entries of
 * DATA::listLevels, which is static and grows with a repeated parse instead of being replaced.
 * File order matters, since a level is looked up at position id - 1. Made-up texts pin the reading
 * rules and the error messages, and the last test holds the shipped catalogue to its own rules.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ProgressScene.h"
#include "platform/io/Resources.h"

using progress_test::LogLines;
using progress_test::ProgressScene;

namespace {

// One complete record, one with a fraction and an unknown key that must do no harm, and one with
// nothing but an id.
const char* kThreeLevels = R"({"Level": [
    {"id": 1, "name": "Alpha", "singer": "One", "speed": 700, "type": 0, "price": 0, "ishot": false},
    {"id": 2, "name": "Beta", "singer": "Two", "speed": 950.9, "type": 2, "price": 150, "ishot": true, "extra": 1},
    {"id": 3}
]})";

}  // namespace

TEST(Catalogue, EntriesArriveInFileOrderAndASecondParseAppends) {
    ProgressScene scene;
    scene.Restart(kThreeLevels);
    EXPECT_EQ(DATA::strData, kThreeLevels);
    DATA::getJsonDataLevel();
    ASSERT_EQ(DATA::listLevels.size(), 3u);

    const InfoDataLevel& beta = DATA::listLevels[1];
    EXPECT_EQ(beta.id, 2);
    EXPECT_EQ(beta.nameLevel, "Beta");
    EXPECT_EQ(beta.singer, "Two");
    EXPECT_EQ(beta.speed, 950);  // numbers read as integers by truncation
    EXPECT_EQ(beta.type, 2);
    EXPECT_EQ(beta.price, 150);
    EXPECT_TRUE(beta.ishot);

    // Missing fields read as 0, false and empty text.
    const InfoDataLevel& bare = DATA::listLevels[2];
    EXPECT_EQ(bare.id, 3);
    EXPECT_EQ(bare.nameLevel, "");
    EXPECT_EQ(bare.singer, "");
    EXPECT_EQ(bare.speed, 0);
    EXPECT_EQ(bare.price, 0);
    EXPECT_FALSE(bare.ishot);

    DATA::getJsonDataLevel();
    ASSERT_EQ(DATA::listLevels.size(), 6u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(DATA::listLevels[k].id, k % 3 + 1) << k;
    EXPECT_EQ(DATA::listLevels[0].nameLevel, "Alpha");  // lookups at id - 1 still find the first copy
}

TEST(Catalogue, BrokenCatalogueLeavesTheListEmptyAndSaysWhy) {
    struct Case {
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"Level\": [ {\"id\": 1,", "not valid JSON"},
        {"[1, 2, 3]", "no \"Level\" list"},
        {R"({"Levels": []})", "no \"Level\" list"},
        {R"({"Level": 12})", "empty or not a list"},
        {R"({"Level": []})", "empty or not a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A scene of its own for each case: parses append, so entries left from another case would
        // make the list look filled.
        ProgressScene scene;
        scene.Restart(c.text);
        // Capture starts after Restart, so that the single expected line is the parser's own.
        LogLines log;
        DATA::getJsonDataLevel();
        EXPECT_TRUE(DATA::listLevels.empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("Level catalogue"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.fault), std::string::npos) << log.lines[0];
    }
}

// The catalogue the game ships: one level per song, ids without gaps, the first three free, later
// levels faster and dearer.
TEST(Catalogue, ShippedCatalogueIsInStepWithTheSongs) {
    zuv::Result<std::string> text = zuv::Resources::LoadText("Level");
    ASSERT_TRUE(text.ok()) << text.error().message;
    ProgressScene scene;
    scene.Restart(text.value());
    DATA::getJsonDataLevel();
    ASSERT_EQ(DATA::listLevels.size(), 12u);

    std::set<std::string> names;
    for (size_t k = 0; k < DATA::listLevels.size(); ++k) {
        const InfoDataLevel& level = DATA::listLevels[k];
        SCOPED_TRACE(level.id);
        EXPECT_EQ(level.id, static_cast<int>(k) + 1);
        EXPECT_FALSE(level.nameLevel.empty());
        EXPECT_FALSE(level.singer.empty());
        // The second member of insert's result is false when the name is already in the set, which
        // is how a duplicate shows up.
        EXPECT_TRUE(names.insert(level.nameLevel).second) << "two songs named " << level.nameLevel;
        EXPECT_GE(level.speed, 700);
        EXPECT_LE(level.speed, 1400);
        if (k < 3) {
            EXPECT_EQ(level.price, 0);
        }
        if (k == 0) continue;
        const InfoDataLevel& before = DATA::listLevels[k - 1];
        EXPECT_GT(level.speed, before.speed);
        // Level 4 (k = 3) is compared with a free level, so it must cost more than 0; from there
        // on each price must be strictly above the one before.
        if (k >= 3) {
            EXPECT_GT(level.price, before.price);
        }
    }
}
