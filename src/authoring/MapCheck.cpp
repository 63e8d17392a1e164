#include "authoring/MapCheck.h"

#include <algorithm>
#include <cmath>  // std::sin for the sway, std::tan for the view

#include "platform/core/ExitCode.h"
#include "platform/core/Printf.h"

using namespace zuv;

namespace {

void Add(MapReport& report, int tile, MapSeverity severity, std::string text) {
    report.findings.push_back({tile, severity, std::move(text)});
}

}  // namespace

bool MapReport::Unplayable() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const MapFinding& f) { return f.severity == MapSeverity::Unplayable; });
}

// Unplayable is an input that cannot be used, as play-map and levelgen treat it; warnings are findings.
int MapReport::ExitCode() const {
    return Unplayable() ? kExitInput : findings.empty() ? kExitSuccess : kExitLost;
}

float MapCheck::ScreenGain() {
    const float aspect = 1080.0f / 1920.0f;  // the portrait canvas
    const float widthAtDepth =
        2 * PlayReach::kDragDepth * std::tan(PlayReach::kViewDegrees * 0.5f * 3.14159265f / 180) * aspect;
    const float drag = PlayReach::kDragGain;
    const float cameraShare = 1 / PlayReach::kCameraDivisor;  // rounded once, as the camera's divide is
    return drag / (1 - drag * cameraShare) * widthAtDepth;
}

float MapCheck::Distance(const MapTile& from, const MapTile& to, float seconds) const {
    if (from.moving && to.moving) {
        // Both sway in one phase; the worst start of it parts them by 2 x kSway x |sin(w t / 2)|.
        float w = speed / PlayReach::kSwayLength;
        return 2 * kSway * std::fabs(std::sin(w * seconds * 0.5f));
    }
    if (from.moving) return std::fabs(to.x) + kSway;
    if (to.moving) return std::fabs(from.x) + kSway;
    return std::fabs(to.x - from.x);
}

MapReport MapCheck::CheckText(std::string_view text) const {
    LevelMap map = LevelMap::Read(text, templateTypes);
    if (map.Refusal()) {  // the game would not build this level
        MapReport report;
        report.findings = std::move(map.findings);
        return report;
    }
    MapReport checked = Check(std::move(map.tiles));
    // The record findings first, then the play findings, each group in tile order.
    checked.findings.insert(checked.findings.begin(), map.findings.begin(), map.findings.end());
    std::stable_sort(checked.findings.begin(), checked.findings.end(),
                     [](const MapFinding& a, const MapFinding& b) { return a.tile < b.tile; });
    return checked;
}

MapReport MapCheck::Check(std::vector<MapTile> tiles) const {
    MapReport report;
    report.tiles = std::move(tiles);
    report.demand.assign(report.tiles.size(), 0.0f);
    if (report.tiles.empty()) {
        Add(report, -1, MapSeverity::Unplayable, "the map holds no tiles");
        return report;
    }
    const MapTile start{1, startX, startY, 0, false};
    for (size_t i = 0; i < report.tiles.size(); ++i) {
        const int k = static_cast<int>(i);
        const MapTile& to = report.tiles[i];
        const MapTile& from = i == 0 ? start : report.tiles[i - 1];
        const float dy = to.y - from.y;
        if (!to.moving && std::fabs(to.x) > kLaneHalfWidth)
            Add(report, k, MapSeverity::Warning,
                Printf("lies off the lane (x = %.0f; the lane spans %.0f either side)", to.x,
                       kLaneHalfWidth));
        if (i == 0 && dy < 0) {
            Add(report, k, MapSeverity::Unplayable,
                Printf("lies %.0f behind the ball's start: the first jump would go backwards", -dy));
            continue;
        }
        if (i > 0 && dy < 0) {
            Add(report, k, MapSeverity::Unplayable,
                Printf("lies %.0f behind tile %d: the forward distance must never decrease", -dy, k - 1));
            continue;
        }
        if (i > 0 && dy == 0) {
            Add(report, k, MapSeverity::Unplayable,
                Printf("lies at the same forward distance as tile %d", k - 1));
            continue;
        }
        if (i > 0 && dy / speed < kFrame) {
            Add(report, k, MapSeverity::Unplayable,
                Printf("lies only %.0f units (%.1f ms) after tile %d: the ball would land on both within one "
                       "frame at 60 fps",
                       dy, 1000 * dy / speed, k - 1));
            continue;
        }
        CheckJump(report, k, from, to);
    }
    report.maxDemand = *std::max_element(report.demand.begin(), report.demand.end());
    CheckSongEnd(report);
    return report;
}

void MapCheck::CheckJump(MapReport& report, int k, const MapTile& from, const MapTile& to) const {
    const float seconds = (to.y - from.y) / speed;
    const float distance = Distance(from, to, seconds);
    if (seconds > 0) report.demand[static_cast<size_t>(k)] = distance / seconds;
    const std::string source = k == 0 ? std::string("the ball's start") : "tile " + std::to_string(k - 1);
    const char* sway = from.moving || to.moving ? " (a moving tile may be anywhere in its sway)" : "";
    // The ball stands exactly on its start, but may land anywhere on a tile. Even landing at the near
    // edges of both tiles, the finger must make up the rest in the jump.
    const float slack = k == 0 ? kHitReach : 2 * kHitReach;
    // The starting tap picks the sway's phase: a player can wait for a moving tile 0 to pass by.
    const float best = k == 0 && to.moving ? std::max(0.0f, std::fabs(from.x) - kSway) : distance;
    const float least = std::max(0.0f, best - slack);
    const float most = kFingerMax * ScreenGain() * seconds;
    if (least > most) {
        Add(report, k, MapSeverity::Unplayable,
            seconds == 0
                ? Printf("lies %.0f sideways of %s with no time to move%s", distance, source.c_str(), sway)
                : Printf("the %.3f s jump from %s asks %.0f units sideways%s; a finger can carry the ball "
                         "at most %.0f in that time, plus %.0f of the tiles' width",
                         seconds, source.c_str(), distance, sway, most, slack));
        return;
    }
    // A player leaving from the middle of a tile has to reach the edge of the next one.
    const float usual = std::max(0.0f, distance - kHitReach);
    const float comfortable = kFingerComfort * ScreenGain() * seconds;
    if (usual > comfortable) {
        Add(report, k, MapSeverity::Warning,
            seconds == 0
                ? Printf("lies %.0f sideways of %s with no time to move%s", distance, source.c_str(), sway)
                : Printf("the %.3f s jump from %s asks %.0f units sideways%s: %.0f a second, faster than "
                         "most players follow (%.0f)",
                         seconds, source.c_str(), distance, sway, usual / seconds,
                         kFingerComfort * ScreenGain()));
    }
}

void MapCheck::CheckSongEnd(MapReport& report) const {
    if (songSeconds <= 0) return;
    const int last = static_cast<int>(report.tiles.size()) - 1;
    for (int k = 0; k <= last; ++k) {
        float at = (report.tiles[static_cast<size_t>(k)].y - startY) / speed;
        if (at > songSeconds) {
            Add(report, k, MapSeverity::Warning,
                Printf("lands at %.2f s, after the song has ended (%.2f s)%s", at, songSeconds,
                       k < last ? ", and so do the tiles after it" : ""));
            return;
        }
    }
    float lastAt = (report.tiles.back().y - startY) / speed;
    // A flight that outlasts the song by a few hundredths of a second goes unheard.
    if (lastAt + kWinFlight > songSeconds + 0.1f)
        Add(report, last, MapSeverity::Warning,
            Printf("the last tile lands %.2f s before the song ends: too close for the %.0f s win flight",
                   songSeconds - lastAt, kWinFlight));
}
