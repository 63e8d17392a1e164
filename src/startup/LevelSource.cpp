/*
 * Decides where a level's map and song come from, given only its id and at most one designer level
 * kept in static state. SongOf and MapOf only choose, and ReadMap reads from the place MapOf
 * chose. The designer is tested before the id ranges, so it wins over them for its own id.
 */
#include "startup/LevelSource.h"

#include "import/MySongs.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "progress/DATA.h"

using namespace zuv;

std::optional<LevelSource::Designer> LevelSource::designer;
std::optional<InfoDataLevel> LevelSource::designerRecord;

bool LevelSource::IsMySong(int32_t id) {
    return id >= MySongs::kFirstId;
}

bool LevelSource::IsPacked(int32_t id) {
    // Takes in 0 and negative ids too; SongArchives::Parse relies on this to refuse a key that
    // LevelId turned into -1.
    return id < 2;
}

LevelSource::Song LevelSource::SongOf(int32_t id) {
    // Either path is enough here, while MapOf needs the map: a designer level with only a song
    // gives Song::Designer but Map::Content.
    if (designer && designer->id == id && (!designer->map.empty() || !designer->song.empty()))
        return Song::Designer;
    if (IsPacked(id)) return Song::Packed;
    if (IsMySong(id)) return Song::MySong;
    return Song::Server;
}

LevelSource::Map LevelSource::MapOf(int32_t id) {
    if (designer && designer->id == id && !designer->map.empty()) return Map::Designer;
    if (IsMySong(id)) return Map::MySong;
    return Map::Content;
}

Result<std::string> LevelSource::ReadMap(int32_t id) {
    const std::string resource = "LevelData/Level_" + std::to_string(id);
    switch (MapOf(id)) {
        case Map::Designer:
            return Files::ReadText(designer->map);
        case Map::MySong:
            // A song whose map has gone is told as a missing resource, like any level's.
            if (Files::Exists(MySongs::MapPath(id))) return Files::ReadText(MySongs::MapPath(id));
            return Resources::LoadText(resource);
        case Map::Content:
            break;
    }
    return Resources::LoadText(resource);
}

void LevelSource::UseDesigner(const Designer& level) {
    designer = level;
    // Cleared before the early returns, so an earlier designer level's record cannot outlive its
    // level.
    designerRecord.reset();
    if (level.map.empty() || level.id < 1) return;  // a song alone leaves the level's record as it is
    const auto id = static_cast<size_t>(level.id);
    // Ids count from 1 and the list from 0: with 30 levels, id 30 is entry 29 and id 31 gets a new
    // record.
    if (id > DATA::listLevels.size()) {
        designerRecord.emplace(level.id, "Designer map", "", level.speed, 0, 0, false);
        return;
    }
    // A catalogue level keeps its name and price; only its speed is the designer's.
    if (DATA::listLevels[id - 1].id != level.id) return;
    // A copy, so the designer's speed does not reach the catalogue.
    designerRecord = DATA::listLevels[id - 1];
    designerRecord->speed = level.speed;
}

void LevelSource::ForgetDesigner() {
    designer.reset();
    designerRecord.reset();
}

const InfoDataLevel* LevelSource::DesignerRecord(int32_t id) {
    // Points into the static record, so it holds only until the next UseDesigner or
    // ForgetDesigner.
    return designerRecord && designerRecord->id == id ? &*designerRecord : nullptr;
}
