// The level map: the JSON text of a level's tiles, read the one way the game reads it (the spawner and
// the map check) and written the one way (the recorder's export and the level generator).
//
//   {"ListNote": [{"type": 1, "pos": [x, y, z], "numhide": 0, "ismove": 0}, ...]}
//
// Record k is tile k, in the order the ball meets them. "type" is the 1-based template of the
// background set, read as a whole number; of "pos" the first three numbers are read; "ismove" 1 makes
// a tile that sways, any other number a still one; "numhide" is written for the recorder and never
// read. From record 5 on only the whole part of y counts: the tile waits 2000 further on, hidden,
// until the ball comes near and it slides back.
//
//   LevelMap map = LevelMap::Read(text, 8);
//   if (const MapFinding* refusal = map.Refusal()) Log::Line(refusal->Line());
//   std::string again = LevelMap::Write(map.tiles);
//
// Game code without the engine's window or sound: tools link it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/Json.h"

// One tile as the game reads its record.
struct MapTile {
    int type = 1;         // template number, 1-based
    float x = 0;          // sideways
    float y = 0;          // forward distance; whole units from tile 5 on, as the game places them
    float z = 0;          // height; 0 is the lane surface
    bool moving = false;  // sways sideways during play
    float placedY = 0;    // where the spawner first puts it: y, and from tile 5 on 2000 further (read only)
};

enum class MapSeverity { Warning, Unplayable };

struct MapFinding {
    int tile = -1;  // index of the tile the finding is about; -1 for the map as a whole
    MapSeverity severity = MapSeverity::Warning;
    std::string text;

    // "tile 12: unplayable: ..." or "map: unplayable: ...".
    std::string Line() const;
};

class LevelMap {
public:
    std::vector<MapTile> tiles;        // one per record; empty when a record cannot be used
    std::vector<MapFinding> findings;  // in record order; at most one unplayable per record

    // Tiles from record 5 on wait this far beyond their place until they are revealed.
    static constexpr int32_t kWaitAhead = 2000;

    // Reads a level map whose types 1..templateTypes have tile templates. Every record is read, so
    // that each one the game cannot use is named.
    static LevelMap Read(std::string_view text, int templateTypes);
    // The first finding that keeps the game from building the level, or null.
    const MapFinding* Refusal() const;

    // One record, its members in the order the recorder has always written them.
    static zuv::Json Record(int32_t type, float x, float y, float z, int32_t numHide, int32_t isMove);
    // The map document holding these records.
    static zuv::Json Document(const zuv::Json& records);
    // The compact text of a map of these tiles ("numhide" 0, "ismove" 0 or 1).
    static std::string Write(const std::vector<MapTile>& tiles);

private:
    void ReadRecord(const zuv::Json& record, int i, int templateTypes);
    void Add(int tile, MapSeverity severity, std::string text);
};
