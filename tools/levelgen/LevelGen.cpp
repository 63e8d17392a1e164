#include "LevelGen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace levelgen {
namespace {

// A small deterministic generator, so that a level map changes only when its song or speed does.
struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Unit() { return static_cast<float>(Next() % 100000u) / 100000.0f; }  // [0, 1)
    int Range(int lo, int hiExclusive) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hiExclusive - lo)); }
};

std::vector<double> Playable(const std::vector<double>& notes) {
    std::vector<double> out;
    for (double t : notes) {
        if (t < 0) continue;
        if (out.empty() || t - out.back() >= kMinGap - 1e-9) out.push_back(t);
    }
    if (out.empty() || out.front() != 0.0) out.insert(out.begin(), 0.0);  // tile 0 sits at the start
    return out;
}

// The phrases of a level: every eight tiles the pattern of sideways moves changes.
enum class Pattern { Straight, Zigzag, Walk, Steps };

}  // namespace

float Reach(float difficulty) { return 550.0f + 450.0f * difficulty; }

std::vector<Tile> Generate(const std::vector<double>& rawNotes, const Settings& s) {
    std::vector<double> notes = Playable(rawNotes);
    const size_t n = notes.size();
    const float levelDifficulty =
        s.levelCount > 1 ? static_cast<float>(s.level - 1) / static_cast<float>(s.levelCount - 1) : 0.0f;
    Rng rng(static_cast<uint32_t>(s.level));
    std::vector<Tile> tiles(n);

    auto gapBefore = [&](size_t i) { return i == 0 ? 0.0 : notes[i] - notes[i - 1]; };
    auto gapAfter = [&](size_t i) { return i + 1 < n ? notes[i + 1] - notes[i] : 1e9; };

    // Moving tiles first: they need room on both sides, since the player cannot know where the sway
    // will be and must be able to reach any point of it.
    // Early tiles stay still, longer so on the first levels.
    const size_t firstMoving = static_cast<size_t>(std::max(6, 26 - 2 * s.level));
    for (size_t i = firstMoving; i + 1 < n; ++i) {
        float progress = static_cast<float>(i) / static_cast<float>(n);
        float chance = 0.04f + 0.16f * levelDifficulty + 0.10f * progress;
        bool roomy = gapBefore(i) >= 0.45 && gapAfter(i) >= 0.45;
        bool neighbourMoving = tiles[i - 1].moving;
        if (roomy && !neighbourMoving && rng.Unit() < chance) tiles[i].moving = true;
    }

    Pattern pattern = Pattern::Straight;
    float lo = 0, hi = 0;  // where the previous tile can be at the landing
    int phrase = -1;
    float direction = 1;
    for (size_t i = 0; i < n; ++i) {
        Tile& tile = tiles[i];
        tile.y = static_cast<float>(std::lround(notes[i] * s.speed));
        float progress = static_cast<float>(i) / static_cast<float>(n);
        float local = std::clamp(0.25f + 0.45f * levelDifficulty + 0.45f * progress, 0.0f, 1.0f);
        if (static_cast<int>(i / 8) != phrase) {
            phrase = static_cast<int>(i / 8);
            int pick = phrase == 0 ? 0 : rng.Range(0, 4);
            pattern = static_cast<Pattern>(pick);
            direction = rng.Unit() < 0.5f ? -1.0f : 1.0f;
        }
        tile.type = 1 + (phrase + s.level) % 6;
        if (gapBefore(i) >= 0.9) tile.type = 8;  // a long hop lands on an accent tile
        if (tile.moving) {
            tile.type = 7;
            tile.x = 0;
            lo = -kSway;
            hi = kSway;
            continue;
        }
        // How far the player can carry the ball during the jump onto this tile, with some slack.
        float reach = Reach(local) * static_cast<float>(gapBefore(i)) * 0.8f;
        float want = hi * 0.5f + lo * 0.5f;
        float amount = std::min(reach, 60.0f + 240.0f * local);
        switch (pattern) {
            case Pattern::Straight: break;
            case Pattern::Zigzag: want = direction * amount * 0.5f * ((i % 2) ? 1.0f : -1.0f); break;
            case Pattern::Walk: want += direction * amount * (0.4f + 0.6f * rng.Unit()); break;
            case Pattern::Steps: want += (i % 2 ? 0.0f : direction * amount); break;
        }
        if (want > kLaneHalfWidth || want < -kLaneHalfWidth) direction = -direction;
        float bound = kLaneHalfWidth;
        // The tile before a moving one must let the player reach either end of the sway.
        if (i + 1 < n && tiles[i + 1].moving) {
            float nextReach = Reach(local) * static_cast<float>(gapAfter(i)) * 0.8f;
            bound = std::max(0.0f, std::min(bound, nextReach - kSway));
        }
        float x = std::clamp(want, hi - reach, lo + reach);
        x = std::clamp(x, -bound, bound);
        if (i == 0) x = 0;  // the ball starts on the lane's middle
        tile.x = std::round(x);
        lo = hi = tile.x;
    }
    return tiles;
}

std::string ToJson(const std::vector<Tile>& tiles) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Tile& t : tiles) {
        nlohmann::ordered_json record;
        record["type"] = t.type;
        record["pos"] = {t.x, t.y, 0.0f};
        record["numhide"] = 0;
        record["ismove"] = t.moving ? 1 : 0;
        list.push_back(std::move(record));
    }
    nlohmann::ordered_json doc;
    doc["ListNote"] = std::move(list);
    return doc.dump() + "\n";
}

std::vector<double> FallbackNotes(int level, double seconds) {
    const double beat = 60.0 / 128.0;
    std::vector<double> notes;
    Rng rng(static_cast<uint32_t>(level) + 100);
    for (double t = 0; t < seconds; t += beat) {
        notes.push_back(t);
        if (rng.Unit() < 0.25f) notes.push_back(t + beat * 0.5);
    }
    return notes;
}

}  // namespace levelgen
