/*
 * Turns the JSON text of a level into tiles and a list of findings, and turns tiles back into such
 * text. Read gives up at once when the document as a whole is unusable; otherwise ReadRecord goes
 * through the records in order, fills the tile of the same index and notes problems as findings
 * instead of stopping the read. Refusal then decides whether the tiles are kept, so a caller asks
 * it before using them. Write takes the opposite way through Record and Document.
 */
#include "play/LevelMap.h"

#include <cmath>  // std::trunc for the records' numbers

#include "platform/core/Printf.h"

using namespace zuv;

std::string MapFinding::Line() const {
    std::string where = tile < 0 ? "map" : "tile " + std::to_string(tile);
    return where + (severity == MapSeverity::Unplayable ? ": unplayable: " : ": warning: ") + text;
}

void LevelMap::Add(int tile, MapSeverity severity, std::string text) {
    findings.push_back({tile, severity, std::move(text)});
}

LevelMap LevelMap::Read(std::string_view text, int templateTypes) {
    LevelMap map;
    Result<Json> doc = Json::Parse(text);
    if (!doc) {
        map.Add(-1, MapSeverity::Unplayable, "not a JSON document: " + doc.error().message);
        return map;
    }
    Json list = doc->Get("ListNote");
    if (!doc->IsObject() || !list.IsArray()) {
        map.Add(-1, MapSeverity::Unplayable, "no \"ListNote\" array of tiles");
        return map;
    }
    if (list.Size() == 0) {
        map.Add(-1, MapSeverity::Unplayable, "\"ListNote\" holds no tiles");
        return map;
    }
    // All tiles exist before the first record is read, so a record that is turned down leaves a
    // default tile in its place and the later ones keep their index.
    map.tiles.resize(list.Size());
    for (size_t i = 0; i < list.Size(); ++i) map.ReadRecord(list.At(i), static_cast<int>(i), templateTypes);
    if (map.Refusal()) map.tiles.clear();  // the game would not build this level
    return map;
}

// One record as the game reads it; what it cannot use, or reads otherwise than written, is a finding.
void LevelMap::ReadRecord(const Json& record, int i, int templateTypes) {
    MapTile& tile = tiles[static_cast<size_t>(i)];
    if (!record.IsObject()) {
        Add(i, MapSeverity::Unplayable, "the record is not a JSON object");
        return;
    }
    Json pos = record.Get("pos");
    // The size is tested first, so the three At calls are reached only when those entries exist.
    if (!pos.IsArray() || pos.Size() < 3 || !pos.At(0).IsNumber() || !pos.At(1).IsNumber() ||
        !pos.At(2).IsNumber()) {
        Add(i, MapSeverity::Unplayable, "\"pos\" is not an array of three numbers");
        return;
    }
    if (pos.Size() > 3)
        Add(i, MapSeverity::Warning,
            Printf("\"pos\" holds %zu numbers; the game reads the first three", pos.Size()));
    Json type = record.Get("type");
    if (!type.IsNumber()) {
        Add(i, MapSeverity::Unplayable, "\"type\" is missing or not a number");
        return;
    }
    tile.type = type.AsInt();
    // A fraction is only a warning: 2.5 differs from its whole part 2 and is reported, and the
    // number kept in tile.type still has to pass the range test below.
    if (static_cast<double>(type.AsFloat()) != std::trunc(static_cast<double>(type.AsFloat())))
        Add(i, MapSeverity::Warning, Printf("\"type\" %g is read as %d", type.AsFloat(), tile.type));
    // The spawner takes template type - 1, so with 8 templates the types 1 to 8 give indexes 0 to
    // 7; anything else would index outside its list.
    if (tile.type < 1 || tile.type > templateTypes) {
        Add(i, MapSeverity::Unplayable,
            Printf("type %d has no tile template (types 1 to %d)", tile.type, templateTypes));
        return;
    }
    Json move = record.Get("ismove");
    tile.moving = move.IsNumber() && move.AsInt() == 1;
    if (!move.IsNumber())
        Add(i, MapSeverity::Warning, "\"ismove\" is missing or not a number: a still tile");
    else if (move.AsInt() != 0 && move.AsInt() != 1)
        Add(i, MapSeverity::Warning, Printf("\"ismove\" %d makes a still tile; only 1 sways", move.AsInt()));
    tile.x = pos.At(0).AsFloat();
    // From tile 5 on the game keeps only the whole part of y. The waiting place is summed in 64 bits:
    // a y near the int32 limit must not overflow.
    const int32_t whole = pos.At(1).AsInt();
    tile.y = i <= 4 ? pos.At(1).AsFloat() : static_cast<float>(whole);
    if (i > 4 && static_cast<double>(pos.At(1).AsFloat()) != static_cast<double>(whole))
        Add(i, MapSeverity::Warning,
            Printf(
                "y %g is read as %d: the game drops the fraction from tile 5 on, so the landing comes early",
                static_cast<double>(pos.At(1).AsFloat()), whole));
    // With y 812.5, record 3 keeps 812.5 as both y and placedY, while record 7 gets y 812 and
    // placedY 2812.
    tile.placedY = i <= 4 ? tile.y : static_cast<float>(static_cast<int64_t>(whole) + kWaitAhead);
    tile.z = pos.At(2).AsFloat();
    if (tile.z != 0)
        Add(i, MapSeverity::Warning,
            Printf("lies off the lane's surface (z = %g; the lane is z = 0)", tile.z));
}

// Warnings are passed over. The pointer leads into findings, so it holds only while this map lives
// and no further finding is added.
const MapFinding* LevelMap::Refusal() const {
    for (const MapFinding& f : findings)
        if (f.severity == MapSeverity::Unplayable) return &f;
    return nullptr;
}

Json LevelMap::Record(int32_t type, float x, float y, float z, int32_t numHide, int32_t isMove) {
    Json record = Json::Object();
    record.Set("type", type);
    Json pos = Json::Array();
    pos.Push(Json::Float(x));
    pos.Push(Json::Float(y));
    pos.Push(Json::Float(z));
    record.Set("pos", std::move(pos));
    record.Set("numhide", numHide);
    record.Set("ismove", isMove);
    return record;
}

Json LevelMap::Document(const Json& records) {
    Json doc = Json::Object();
    doc.Set("ListNote", records);
    return doc;
}

std::string LevelMap::Write(const std::vector<MapTile>& tiles) {
    Json records = Json::Array();
    // Writes y and not placedY; otherwise each read and write of a map would push the tiles from
    // record 5 on another 2000 forward.
    for (const MapTile& t : tiles) records.Push(Record(t.type, t.x, t.y, t.z, 0, t.moving ? 1 : 0));
    return Document(records).Dump();
}
