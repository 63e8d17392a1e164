// The spawner: turns a level map into the level's tiles, one per record, and hands them over.
//
// A level map is the text resource "LevelData/Level_<id>", read by LevelMap; "type" picks the tile
// template of the background set drawn for the level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "play/LevelMap.h"

class InfoNode;

class SpawnNode : public zuv::Component {
public:
    static SpawnNode* instance;
    std::string StarLine;                           // star-line template
    std::string ParStarLine;                        // particle-line template
    std::vector<std::string> lstNote1;              // tile templates of set 0, by type - 1
    std::vector<std::string> lstNote2;              // set 1
    std::vector<std::string> lstNote3;              // set 2
    std::vector<std::string> lstNote4;              // set 3
    std::vector<std::vector<std::string>> lstNODE;  // the four lists, entry s is set s
    zuv::ObjectRef<zuv::GameObject> MapSpawn;       // root of the current level's tiles

    void Awake() override;
    void Start() override;
    ~SpawnNode() override;

    // A new build or a destroy first stops a build still running and removes its half-built root,
    // so two levels never mix and nothing is left behind.
    void SpawnLevel(int32_t idLevel);
    void DestroyMap();

private:
    // The build keeps its own root: MapSpawn may be replaced while it waits between tiles.
    zuv::Routine timeSpawnLevel(int32_t idLevel, int32_t idMap, zuv::ObjectRef<zuv::GameObject> root);
    void StopBuild();
    void SetStarForMap();
    void SpawnStar(int32_t numStar);
    void Fail(int32_t idLevel, const std::string& why);
    void ReportTiles(const std::vector<MapTile>& tiles,
                     const std::vector<zuv::ObjectRef<zuv::Transform>>& lstNote,
                     const std::vector<zuv::ObjectRef<InfoNode>>& lstInfoNode);

    zuv::ObjectRef<zuv::GameObject> building;  // root of the build under way, empty when none
};
