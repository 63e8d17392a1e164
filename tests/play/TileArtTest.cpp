// The tiles' pictures: only a star tile may look like one (its star line is drawn over it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// A star is drawn as a polygon of ten points (five tips, five notches).
bool ShowsAStar(const std::string& svg) {
    static const std::regex polygon(R"(<polygon points="([^"]*)\")");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), polygon); it != std::sregex_iterator(); ++it) {
        std::string points = (*it)[1];
        if (std::count(points.begin(), points.end(), ',') == 10) return true;
    }
    return false;
}

TEST(TileArtTest, NoTileKindShowsAStar) {
    int tiles = 0;
    const std::filesystem::path art = std::filesystem::path(ZUV_SOURCE_DIR) / "content" / "art";
    for (const auto& entry : std::filesystem::directory_iterator(art)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("tile_", 0) != 0 || name.rfind("tile_glow", 0) == 0 || name == "tile_flash.svg") continue;
        std::ifstream in(entry.path());
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_FALSE(ShowsAStar(s.str())) << name;
        ++tiles;
    }
    EXPECT_EQ(tiles, 32);  // eight kinds in four background sets
    std::ifstream in(art / "star_line.svg");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_TRUE(ShowsAStar(s.str()));  // the check does see a star where there is one
}

}  // namespace
