#include "play/SpawnNode.h"

#include <chrono>
#include <string>

#include "gameplay/GAMEPLAY.h"
#include "platform/core/Log.h"
#include "platform/core/Prefabs.h"
#include "platform/core/Random.h"
#include "platform/io/Trace.h"
#include "play/CameraFollow.h"
#include "play/InfoNode.h"
#include "startup/LevelSource.h"

using namespace zuv;

SpawnNode* SpawnNode::instance = nullptr;

namespace {

// The share of a frame a player's song's level may take to build (a frame at 60 fps is 16.7 ms).
constexpr auto kBuildBudget = std::chrono::microseconds(3000);

}  // namespace

void SpawnNode::Awake() {
    if (!instance) instance = this;
}

SpawnNode::~SpawnNode() {
    if (instance == this) instance = nullptr;
}

void SpawnNode::Start() {
    lstNODE.push_back(lstNote1);
    lstNODE.push_back(lstNote2);
    lstNODE.push_back(lstNote3);
    lstNODE.push_back(lstNote4);
}

void SpawnNode::SpawnLevel(int32_t idLevel) {
    StopBuild();
    GameObject* root = GameObject::Create("Level_" + std::to_string(idLevel));
    MapSpawn = root;
    building = root;
    int set = Random::Range(0, 4);
    CameraFollow::instance->LoadBG(set);
    StartRoutine("timeSpawnLevel", timeSpawnLevel(idLevel, set, root));
}

// A finished level's root is the caller's to destroy (DestroyMap); a half-built one goes here.
void SpawnNode::StopBuild() {
    StopRoutine("timeSpawnLevel");
    if (building) GameObject::Destroy(building.get());
    building = nullptr;
}

Routine SpawnNode::timeSpawnLevel(int32_t idLevel, int32_t idMap, ObjectRef<GameObject> root) {
    Result<std::string> text = LevelSource::ReadMap(idLevel);
    if (!text) {
        Fail(idLevel, text.error().message);
        co_return;
    }
    if (idMap < 0 || static_cast<size_t>(idMap) >= lstNODE.size()) {
        Fail(idLevel,
             "no tile templates for background set " + std::to_string(idMap) + " (spawner not active yet?)");
        co_return;
    }
    const std::vector<std::string>& templates = lstNODE[static_cast<size_t>(idMap)];
    // The map is read whole before any tile is made, so a broken one never leaves half a level.
    const LevelMap map = LevelMap::Read(*text, static_cast<int>(templates.size()));
    if (const MapFinding* refusal = map.Refusal()) {
        Fail(idLevel, refusal->Line());
        co_return;
    }

    std::vector<ObjectRef<Transform>> lstNote;
    std::vector<ObjectRef<InfoNode>> lstInfoNode;
    const size_t count = map.tiles.size();
    // A catalogue level takes one tile a frame. A player's song may have thousands, and is built
    // within a few milliseconds of each frame instead, so that it is ready about as soon as its
    // song: a frame's budget of tiles, then the next frame.
    const bool budgeted = LevelSource::IsMySong(idLevel);
    auto sliceStart = std::chrono::steady_clock::now();
    lstNote.reserve(count);
    lstInfoNode.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const MapTile& record = map.tiles[i];
        // From record 5 on the tile waits further on, hidden, until the ball reveals it.
        const float y = record.placedY;
        const std::string& name = templates[static_cast<size_t>(record.type - 1)];
        GameObject* tile = Prefabs::Instantiate(name, {record.x, y, record.z}, Quaternion::Euler(-90, 0, 0));
        InfoNode* info = tile ? tile->GetComponent<InfoNode>() : nullptr;
        if (!info) {
            if (tile) GameObject::Destroy(tile);  // not yet under the root, so not removed with it
            Fail(idLevel, "tile template " + name + " has no InfoNode");
            co_return;
        }
        // From record 5 on the tile waits hidden; hidden from the start, it never joins the frame's
        // ticks, so the build costs the same per tile however long the level is.
        if (i >= 5) tile->SetActive(false);
        tile->transform().SetParent(&root->transform(), true);
        tile->SetName(std::to_string(i));
        lstNote.emplace_back(&tile->transform());
        lstInfoNode.emplace_back(info);
        info->oldPos = y;
        info->isMove = record.moving;
        if (budgeted && i + 1 < count && std::chrono::steady_clock::now() - sliceStart < kBuildBudget)
            continue;
        co_await WaitSeconds{0.002f};
        sliceStart = std::chrono::steady_clock::now();
        // Destroyed from outside while waiting (a scene switch): nothing left to build on.
        if (!root || root->isDestroyed()) {
            building = nullptr;
            co_return;
        }
    }
    building = nullptr;
    SetStarForMap();
    if (Trace::On()) ReportTiles(map.tiles, lstNote, lstInfoNode);
    GAMEPLAY::instance->LoadData(idLevel, lstNote, lstInfoNode);
}

// The level as it is handed over: where each tile stands, its kind, and whether it shows yet.
void SpawnNode::ReportTiles(const std::vector<MapTile>& tiles,
                            const std::vector<ObjectRef<Transform>>& lstNote,
                            const std::vector<ObjectRef<InfoNode>>& lstInfoNode) {
    for (size_t i = 0; i < lstNote.size(); ++i) {
        Vector3 p = lstNote[i]->position();
        Trace::Emit("tile", {{"i", i},
                             {"x", p.x},
                             {"y", p.y},
                             {"z", p.z},
                             {"type", tiles[i].type},
                             {"moving", lstInfoNode[i]->isMove},
                             {"active", lstNote[i]->gameObject()->activeSelf()},
                             {"star", lstInfoNode[i]->isPlusStar}});
    }
}

void SpawnNode::Fail(int32_t idLevel, const std::string& why) {
    Log::Line("Level_" + std::to_string(idLevel) + ": cannot build the level: " + why);
    DestroyMap();
    GAMEPLAY::instance->LoadFailed(idLevel);
}

void SpawnNode::SetStarForMap() {
    int n = MapSpawn->transform().childCount();
    SpawnStar(static_cast<int32_t>(static_cast<float>(n) / 3.0f));
    SpawnStar(static_cast<int32_t>(2.0f * static_cast<float>(n) / 3.0f));
    SpawnStar(n - 1);
}

void SpawnNode::SpawnStar(int32_t numStar) {
    Transform* tile = MapSpawn->transform().GetChild(numStar);
    GameObject* line = Prefabs::Instantiate(StarLine, {0, 0, 0}, Quaternion::Identity());
    if (line) {
        line->transform().SetParent(tile, true);
        line->transform().SetLocalPosition({0, 0.1f, 0});
        line->transform().SetLocalEulerAngles({90, 0, 0});
    }
    GameObject* particles = Prefabs::Instantiate(ParStarLine, {0, 0, 0}, Quaternion::Identity());
    if (particles) {
        particles->transform().SetParent(tile, true);
        particles->transform().SetLocalPosition({0, 0.8f, 0});
        particles->transform().SetLocalScale({1, 1, 1});
        particles->SetActive(false);
    }
    InfoNode* info = tile->gameObject()->GetComponent<InfoNode>();
    info->isPlusStar = true;
    info->StarLine = line;
    info->ParStarLine = particles ? particles->GetComponentInChildren<ParticleSystem>(true) : nullptr;
}

void SpawnNode::DestroyMap() {
    StopBuild();
    if (MapSpawn) GameObject::Destroy(MapSpawn.get());
    MapSpawn = nullptr;
}
