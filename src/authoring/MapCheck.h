// Says whether a level map can be played: the records the spawner needs, the forward order, gaps the
// ball can land on one by one, and sideways moves a finger can make in the time of each jump.
//
//   MapCheck check;
//   check.speed = 1000;
//   MapReport report = check.CheckText(text);
//   for (const MapFinding& f : report.findings) std::puts(f.Line().c_str());
//
// Used by `zuvstepper lint-map`, the recorder's export, play-map and levelgen. Game code without the
// engine's window or sound: tools link it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "play/LevelMap.h"
#include "play/PlayReach.h"

struct MapReport {
    std::vector<MapTile> tiles;        // the tiles read, when the records could be read
    std::vector<MapFinding> findings;  // in tile order
    std::vector<float> demand;         // per tile: sideways units per second the jump onto it asks for
    float maxDemand = 0;               // the largest of them

    bool Clean() const { return findings.empty(); }
    bool Unplayable() const;
    // 0 clean, 1 warnings only, 2 unplayable.
    int ExitCode() const;
};

class MapCheck {
public:
    // How the ball and the player meet the map. The defaults are the game's.
    float speed = 1000;            // the level's speed, units per second
    float songSeconds = 0;         // the song's length; 0 when not known (no song-end checks)
    int templateTypes = 8;         // tile types 1..templateTypes have templates in every background set
    float startX = 0, startY = 0;  // where the ball stands before the first tap

    // Ball x per screen width of finger travel. The ball moves by the drag gain times the finger's
    // world x at the drag depth (where the camera's view on the portrait canvas is about 650 wide),
    // and the camera follows its share of the ball's x, which carries the finger's world point
    // along: gain / (1 - gain x share) x width, about 1201 units with the game's values.
    static float ScreenGain();
    // A finger that aims its stop can sweep at most this many screen widths a second (a phone's
    // width is about 7 cm); moves beyond it cannot be made.
    static constexpr float kFingerMax = 3.0f;
    // What most players can follow for a whole song; faster moves are warned about.
    static constexpr float kFingerComfort = 1.5f;
    // A hit is a sideways distance below the hit distance at the landing; a player keeps a unit of
    // margin.
    static constexpr float kHitReach = static_cast<float>(PlayReach::kHitDistance) - 1;
    // Moving tiles sway this far either side of the lane's middle, whatever their map x.
    static constexpr float kSway = PlayReach::kSwayAmplitude;
    // The lane the tiles lie on spans this far either side of its middle.
    static constexpr float kLaneHalfWidth = 380.0f;
    // Landings are decided on frame ticks; two within one frame at 60 fps cannot be told apart.
    static constexpr float kFrame = 1.0f / 60.0f;
    // The win flight after the last landing lasts 2 s.
    static constexpr float kWinFlight = 2.0f;

    // Reads a level map document and checks it.
    MapReport CheckText(std::string_view json) const;
    // Checks tiles already read.
    MapReport Check(std::vector<MapTile> tiles) const;

    // The sideways distance, in the worst case of the sway's phase, between where the ball stands on
    // `from` and where `to` is when the ball comes down on it, `seconds` later.
    float Distance(const MapTile& from, const MapTile& to, float seconds) const;

private:
    void CheckJump(MapReport& report, int k, const MapTile& from, const MapTile& to) const;
    void CheckSongEnd(MapReport& report) const;
};
