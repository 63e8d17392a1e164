#include "authoring/LevelGen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "authoring/MapCheck.h"
#include "play/LevelMap.h"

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
    int Range(int lo, int hiExclusive) {
        return lo + static_cast<int>(Next() % static_cast<uint32_t>(hiExclusive - lo));
    }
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

double Density(const std::vector<double>& notes) {
    return notes.size() > 1 && notes.back() > 0 ? static_cast<double>(notes.size()) / notes.back() : 0.0;
}

// An easier level keeps fewer of its song's notes, down to its target of tiles per second: time
// and again the note whose neighbours stand closest goes, so the busiest passages thin first and
// the rhythm stays even. The first and the last note stay. A song sparser than the target keeps
// every note.
std::vector<double> ThinToDensity(std::vector<double> notes, double target) {
    if (notes.size() < 3 || Density(notes) <= target) return notes;
    const size_t keep = std::max<size_t>(2, static_cast<size_t>(std::floor(target * notes.back())));
    while (notes.size() > keep) {
        size_t drop = 1;
        for (size_t i = 2; i + 1 < notes.size(); ++i)
            if (notes[i + 1] - notes[i - 1] < notes[drop + 1] - notes[drop - 1]) drop = i;
        notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    return notes;
}

// The phrases of a level: every eight tiles the pattern of sideways moves changes.
enum class Pattern { Straight, Zigzag, Walk, Steps };

// Marks `count` moving tiles, spread evenly over the places with room on both sides (the player
// cannot know where the sway will be and must be able to reach any point of it), never two in a
// row, none among the first tiles.
void PlaceMoving(std::vector<Tile>& tiles, const std::vector<double>& notes, size_t firstMoving, int count,
                 double gap) {
    const size_t n = tiles.size();
    std::vector<size_t> roomy;
    // The jump onto the tile before it must be long too: the player needs it to get near the middle.
    for (size_t i = std::max<size_t>(firstMoving, 2); i + 1 < n; ++i)
        if (notes[i - 1] - notes[i - 2] >= gap - 1e-9 && notes[i] - notes[i - 1] >= gap - 1e-9 &&
            notes[i + 1] - notes[i] >= gap - 1e-9)
            roomy.push_back(i);
    if (roomy.empty() || count <= 0) return;
    double stride = static_cast<double>(roomy.size()) / count;
    size_t last = 0;
    for (int k = 0; k < count; ++k) {
        size_t i = roomy[std::min(roomy.size() - 1, static_cast<size_t>(stride * (k + 0.5)))];
        if (last != 0 && i <= last + 1) continue;
        tiles[i].moving = true;
        last = i;
    }
}

// Lays the sideways positions; `amplitude` scales how far the patterns move.
void Lay(std::vector<Tile>& tiles, const std::vector<double>& notes, const Settings& s, float levelDifficulty,
         float amplitude) {
    const size_t n = tiles.size();
    auto gapBefore = [&](size_t i) { return i == 0 ? 0.0 : notes[i] - notes[i - 1]; };
    auto gapAfter = [&](size_t i) { return i + 1 < n ? notes[i + 1] - notes[i] : 1e9; };
    Rng rng(static_cast<uint32_t>(s.level));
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
            // The hardest levels, thick with short hops and moving tiles, have no straight runs after
            // the first phrase: their sideways demand could not rise above the level before otherwise.
            int pick = phrase == 0 ? 0 : rng.Range(levelDifficulty > 0.95f ? 1 : 0, 4);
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
        float amount = std::min(reach, (60.0f + 240.0f * local) * amplitude);
        switch (pattern) {
            case Pattern::Straight:
                break;
            case Pattern::Zigzag:
                want = direction * amount * 0.5f * ((i % 2) ? 1.0f : -1.0f);
                break;
            case Pattern::Walk:
                want += direction * amount * (0.4f + 0.6f * rng.Unit());
                break;
            case Pattern::Steps:
                want += (i % 2 ? 0.0f : direction * amount);
                break;
        }
        if (want > kLaneHalfWidth || want < -kLaneHalfWidth) direction = -direction;
        float bound = kLaneHalfWidth;
        // The tile before a moving one must let the player reach either end of the sway. When a short
        // jump onto it cannot bring the ball near enough the middle, the next tile stays still.
        if (i + 1 < n && tiles[i + 1].moving) {
            float nextReach = Reach(local) * static_cast<float>(gapAfter(i)) * 0.8f;
            float inner = std::max(0.0f, std::min(bound, nextReach - kSway));
            if (hi - reach > inner || lo + reach < -inner)
                tiles[i + 1].moving = false;
            else
                bound = inner;
        }
        tile.x = std::round(std::clamp(ReachableX(want, lo, hi, reach), -bound, bound));
        if (i == 0) tile.x = 0;  // the ball starts on the lane's middle
        lo = hi = tile.x;
    }
}

// Sideways units per second of jump that the map asks for, on average, as the game's map check
// measures them.
float MeanDemand(const std::vector<Tile>& tiles, float speed) {
    std::vector<MapTile> read;
    read.reserve(tiles.size());
    for (const Tile& t : tiles) read.push_back({t.type, t.x, t.y, 0, t.moving});
    MapCheck check;
    check.speed = speed;
    MapReport report = check.Check(std::move(read));
    if (report.demand.size() < 2) return 0;
    double sum = 0;
    for (size_t i = 1; i < report.demand.size(); ++i) sum += report.demand[i];
    return static_cast<float>(sum / static_cast<double>(report.demand.size() - 1));
}

}  // namespace

float Reach(float difficulty) {
    return 550.0f + 450.0f * difficulty;
}

float ReachableX(float want, float lo, float hi, float reach) {
    // From anywhere in [lo, hi] the ball can get `reach` units either way: the tile must lie within
    // reach of both ends. When the range is wider than that (a sway after a moving tile with a
    // short jump), no place reaches every end; its middle is the nearest to all of them.
    float from = hi - reach, to = lo + reach;
    if (from > to) return 0.5f * (lo + hi);
    return std::clamp(want, from, to);
}

LevelTargets Targets(const Settings& s) {
    float d =
        s.levelCount > 1 ? static_cast<float>(s.level - 1) / static_cast<float>(s.levelCount - 1) : 0.0f;
    d = std::clamp(d, 0.0f, 1.0f);
    return {d, 1.3 + 1.7 * d, static_cast<int>(std::lround(4 + 32 * d)), 0.45 - 0.15 * d,
            150.0f + 300.0f * d};
}

std::vector<Tile> Generate(const std::vector<double>& rawNotes, const Settings& s) {
    const LevelTargets target = Targets(s);
    std::vector<double> notes = Playable(rawNotes);
    if (s.thin) notes = ThinToDensity(std::move(notes), target.density);
    const size_t n = notes.size();
    std::vector<Tile> tiles(n);
    // Early tiles stay still, longer so on the first levels.
    PlaceMoving(tiles, notes, static_cast<size_t>(std::max(6, 26 - 2 * s.level)), target.moving,
                target.movingGap);

    // The sideways moves: as wide as brings the level's demand nearest to its target.
    float best = 1, bestMiss = 1e30f;
    for (int step = 0; step <= 80; ++step) {
        float amplitude = 0.05f * static_cast<float>(step);
        Lay(tiles, notes, s, target.difficulty, amplitude);
        float miss = std::fabs(MeanDemand(tiles, s.speed) - target.demand);
        if (miss < bestMiss) {
            bestMiss = miss;
            best = amplitude;
        }
    }
    Lay(tiles, notes, s, target.difficulty, best);
    return tiles;
}

std::string ToJson(const std::vector<Tile>& tiles) {
    std::vector<MapTile> map;
    map.reserve(tiles.size());
    for (const Tile& t : tiles) map.push_back({t.type, t.x, t.y, 0, t.moving});
    return LevelMap::Write(map) + "\n";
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
