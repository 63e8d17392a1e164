// The level maps the build writes from the songs: playable by a player, one per catalogue level.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/MapCheck.h"

namespace {

nlohmann::json Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return nlohmann::json::parse(s.str(), nullptr, false);
}

TEST(LevelMapsTest, EveryCatalogueLevelHasAPlayableMap) {
    nlohmann::json catalogue = Read(std::string(ZUV_SOURCE_DIR) + "/content/Level.json");
    ASSERT_TRUE(catalogue.is_object());
    int previousMoving = -1;
    int movingLevels = 0;
    for (const auto& level : catalogue["Level"]) {
        int id = level["id"];
        float speed = level["speed"];
        nlohmann::json map = Read(std::string(ZUV_BINARY_DIR) + "/content/LevelData/Level_" + std::to_string(id) + ".json");
        ASSERT_TRUE(map.is_object()) << "level " << id;
        const auto& notes = map["ListNote"];
        ASSERT_GT(notes.size(), 50u) << "level " << id;
        EXPECT_EQ(notes[0]["pos"][1], 0.0) << "tile 0 sits at the ball's start";
        int moving = 0;
        for (size_t i = 0; i < notes.size(); ++i) {
            const auto& r = notes[i];
            int type = r["type"];
            EXPECT_GE(type, 1);
            EXPECT_LE(type, 8);
            float y = r["pos"][1];
            EXPECT_EQ(y, std::floor(y)) << "whole forward distances: the game drops the fraction";
            EXPECT_LE(std::fabs(r["pos"][0].get<float>()), 300.0f);
            moving += r["ismove"] == 1;
            if (i == 0) continue;
            const auto& p = notes[i - 1];
            float gap = (y - p["pos"][1].get<float>()) / speed;  // seconds of the jump
            // The shortest hop levelgen lays: an eighth at 160 beats a minute.
            EXPECT_GE(gap, 0.179f) << "level " << id << " tile " << i;
            // A player carries the ball at most 1000 units a second sideways; a moving tile may be
            // anywhere in its sway (220 either side).
            float from = p["ismove"] == 1 ? 220.0f : std::fabs(p["pos"][0].get<float>());
            float to = r["ismove"] == 1 ? 220.0f : 0.0f;
            float dx = (p["ismove"] == 1 || r["ismove"] == 1)
                           ? from + to + (r["ismove"] == 1 ? 0.0f : std::fabs(r["pos"][0].get<float>()))
                           : std::fabs(r["pos"][0].get<float>() - p["pos"][0].get<float>());
            EXPECT_LE(dx, 1000.0f * gap + 1.0f) << "level " << id << " tile " << i;
        }
        movingLevels += moving > 0;
        previousMoving = moving;
    }
    (void)previousMoving;
    EXPECT_GE(movingLevels, 6);
}

// From level 1 to the last each level asks more than the one before: more tiles a second, more
// moving tiles and more sideways travel per second of jump; and each stays within a player's reach.
TEST(LevelMapsTest, DemandRisesFromLevelToLevel) {
    nlohmann::json catalogue = Read(std::string(ZUV_SOURCE_DIR) + "/content/Level.json");
    ASSERT_TRUE(catalogue.is_object());
    struct Demand {
        int id = 0;
        double density = 0;  // tiles per second
        int moving = 0;
        double sideways = 0;  // mean sideways units per second of jump
    };
    std::vector<Demand> levels;
    for (const auto& level : catalogue["Level"]) {
        Demand d;
        d.id = level["id"];
        std::ifstream in(std::string(ZUV_BINARY_DIR) + "/content/LevelData/Level_" + std::to_string(d.id) + ".json");
        std::stringstream text;
        text << in.rdbuf();
        MapCheck check;
        check.speed = level["speed"].get<float>();
        MapReport report = check.CheckText(text.str());
        ASSERT_FALSE(report.Unplayable()) << "level " << d.id;
        ASSERT_GT(report.tiles.size(), 2u);
        const float seconds = (report.tiles.back().y - report.tiles.front().y) / check.speed;
        d.density = static_cast<double>(report.tiles.size()) / seconds;
        for (const MapTile& t : report.tiles) d.moving += t.moving;
        for (size_t i = 1; i < report.demand.size(); ++i) d.sideways += report.demand[i];
        d.sideways /= static_cast<double>(report.demand.size() - 1);
        levels.push_back(d);
    }
    ASSERT_GE(levels.size(), 2u);
    for (size_t k = 1; k < levels.size(); ++k) {
        const Demand &a = levels[k - 1], &b = levels[k];
        SCOPED_TRACE("level " + std::to_string(a.id) + " to " + std::to_string(b.id));
        EXPECT_GT(b.density, a.density);
        EXPECT_GT(b.moving, a.moving);
        EXPECT_GT(b.sideways, a.sideways);
    }
}

}  // namespace
