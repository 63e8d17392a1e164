// Lays a level's tiles to a song's note times: one tile per playable note, at the forward distance the
// ball covers by that note at the level's speed, with sideways moves a player can make in the jump.
// From level 1 to the last the demand rises steadily: more tiles a second, more moving tiles, and
// more sideways travel per second of jump.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "play/PlayReach.h"

namespace levelgen {

struct Tile {
    int type = 1;  // template number, 1-based
    float x = 0;   // sideways
    float y = 0;   // forward distance; whole units, since the game drops the fraction from tile 5 on
    bool moving = false;
};

struct Settings {
    int level = 1;        // 1-based id; also seeds the choices
    int levelCount = 12;  // difficulty rises from level 1 to this one
    float speed = 1000;   // catalogue speed, units per second
    // Whether notes beyond the level's density go; a player's song laid on its beats keeps them all,
    // its rhythm already chosen for the difficulty.
    bool thin = true;
};

// What a level asks of the player, from its place among the levels.
struct LevelTargets {
    float difficulty;  // 0 for level 1, 1 for the last (and beyond)
    double density;    // tiles per second, at most (a sparser song keeps all its notes)
    int moving;        // moving tiles, at most (they need room on both sides)
    double movingGap;  // a moving tile needs jumps at least this long on both sides, seconds
    float demand;      // mean sideways units per second of jump, as the map check measures it
};
LevelTargets Targets(const Settings& settings);

// Notes closer together than this are merged: the ball needs a visible hop between tiles. An eighth
// at 160 beats a minute (0.1875 s) still gets its own tile, so fast songs can run in eighths.
constexpr double kMinGap = 0.18;
// Half width of the lane that tiles may use; the ball is caught within the hit distance of a tile's
// centre.
constexpr float kLaneHalfWidth = 300;
// Sway amplitude of a moving tile (the tiles' own behaviour).
constexpr float kSway = PlayReach::kSwayAmplitude;

// Sideways speed, in units per second, that a player can follow at this difficulty (0-1).
float Reach(float difficulty);

// Where to put a tile that should be at `want` when the ball may leave from anywhere in [lo, hi] and
// can travel `reach` sideways in the jump.
float ReachableX(float want, float lo, float hi, float reach);

std::vector<Tile> Generate(const std::vector<double>& notes, const Settings& settings);

// The level map document: {"ListNote":[{"type":..,"pos":[x,y,z],"numhide":0,"ismove":..}, ...]}.
std::string ToJson(const std::vector<Tile>& tiles);

// A steady fallback rhythm when a song's note times are missing: 128 beats a minute with a few
// syncopations, `seconds` long.
std::vector<double> FallbackNotes(int level, double seconds);

}  // namespace levelgen
