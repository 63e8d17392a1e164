// Lays a level's tiles to a song's note times: one tile per playable note, at the forward distance the
// ball covers by that note at the level's speed, with sideways moves a player can make in the jump.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace levelgen {

struct Tile {
    int type = 1;      // template number, 1-based
    float x = 0;       // sideways
    float y = 0;       // forward distance; whole units, since the game drops the fraction from tile 5 on
    bool moving = false;
};

struct Settings {
    int level = 1;          // 1-based id; also seeds the choices
    int levelCount = 12;    // difficulty rises from level 1 to this one
    float speed = 1000;     // catalogue speed, units per second
};

// Notes closer together than this are merged: the ball needs a visible hop between tiles.
constexpr double kMinGap = 0.25;
// Half width of the lane that tiles may use; the ball is caught within 120 of a tile's centre.
constexpr float kLaneHalfWidth = 300;
// Sway amplitude of a moving tile (the tiles' own behaviour).
constexpr float kSway = 220;

// Sideways speed, in units per second, that a player can follow at this difficulty (0-1).
float Reach(float difficulty);

std::vector<Tile> Generate(const std::vector<double>& notes, const Settings& settings);

// The level map document: {"ListNote":[{"type":..,"pos":[x,y,z],"numhide":0,"ismove":..}, ...]}.
std::string ToJson(const std::vector<Tile>& tiles);

// A steady fallback rhythm when a song's note times are missing: 128 beats a minute with a few
// syncopations, `seconds` long.
std::vector<double> FallbackNotes(int level, double seconds);

}  // namespace levelgen
