#include "play/SpawnNode.h"

#include <string>

#include "gameplay/GAMEPLAY.h"
#include "platform/io/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Prefabs.h"
#include "platform/core/Random.h"
#include "startup/LevelSource.h"
#include "platform/io/Trace.h"
#include "play/CameraFollow.h"
#include "play/InfoNode.h"

using namespace zuv;

SpawnNode* SpawnNode::instance = nullptr;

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

namespace {

// The map's records, or why they cannot be used. A map is checked whole before any tile is made,
// so a broken one never leaves half a level behind.
std::string CheckMap(const Json& list, size_t templates) {
    if (list.Size() == 0) return "\"ListNote\" is missing, not an array or empty";
    for (size_t i = 0; i < list.Size(); ++i) {
        Json record = list.At(i);
        Json pos = record.Get("pos");
        if (!record.IsObject() || pos.Size() < 3 || !pos.At(0).IsNumber() || !pos.At(1).IsNumber() ||
            !pos.At(2).IsNumber())
            return "record " + std::to_string(i) + " has no \"pos\" of three numbers";
        int type = record.GetInt("type");
        if (type < 1 || static_cast<size_t>(type) > templates)
            return "record " + std::to_string(i) + " has type " + std::to_string(type) + ", outside 1.." +
                   std::to_string(templates);
    }
    return {};
}

}  // namespace

Routine SpawnNode::timeSpawnLevel(int32_t idLevel, int32_t idMap, ObjectRef<GameObject> root) {
    Result<std::string> text = LevelSource::ReadMap(idLevel);
    if (!text) {
        Fail(idLevel, text.error().message);
        co_return;
    }
    Result<Json> doc = Json::Parse(*text);
    if (!doc) {
        Fail(idLevel, doc.error().message);
        co_return;
    }
    Json list = doc->Get("ListNote");
    if (idMap < 0 || static_cast<size_t>(idMap) >= lstNODE.size()) {
        Fail(idLevel, "no tile templates for background set " + std::to_string(idMap) + " (spawner not active yet?)");
        co_return;
    }
    const std::vector<std::string>& templates = lstNODE[static_cast<size_t>(idMap)];
    if (std::string why = CheckMap(list, templates.size()); !why.empty()) {
        Fail(idLevel, why);
        co_return;
    }

    std::vector<ObjectRef<Transform>> lstNote;
    std::vector<ObjectRef<InfoNode>> lstInfoNode;
    const size_t count = list.Size();
    lstNote.reserve(count);
    lstInfoNode.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Json record = list.At(i);
        int type = record.GetInt("type");
        Json pos = record.Get("pos");
        // From record 5 on the tile waits 2000 ahead, at a whole y, until the ball reveals it. The
        // sum is taken in 64 bits: a y near the int32 limit must not overflow.
        float y = i <= 4 ? pos.At(1).AsFloat() : static_cast<float>(static_cast<int64_t>(pos.At(1).AsInt()) + 2000);
        float x = pos.At(0).AsFloat();
        float z = pos.At(2).AsFloat();
        bool moving = record.GetInt("ismove") == 1;
        GameObject* tile = Prefabs::Instantiate(templates[static_cast<size_t>(type - 1)], {x, y, z},
                                                Quaternion::Euler(-90, 0, 0));
        InfoNode* info = tile ? tile->GetComponent<InfoNode>() : nullptr;
        if (!info) {
            if (tile) GameObject::Destroy(tile);  // not yet under the root, so not removed with it
            Fail(idLevel, "tile template " + templates[static_cast<size_t>(type - 1)] + " has no InfoNode");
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
        info->isMove = moving;
        co_await WaitSeconds{0.002f};
        // Destroyed from outside while waiting (a scene switch): nothing left to build on.
        if (!root || root->isDestroyed()) {
            building = nullptr;
            co_return;
        }
    }
    building = nullptr;
    SetStarForMap();
    if (Trace::On()) ReportTiles(list, lstNote, lstInfoNode);
    GAMEPLAY::instance->LoadData(idLevel, lstNote, lstInfoNode);
}

// The level as it is handed over: where each tile stands, its kind, and whether it shows yet.
void SpawnNode::ReportTiles(const Json& list, const std::vector<ObjectRef<Transform>>& lstNote,
                            const std::vector<ObjectRef<InfoNode>>& lstInfoNode) {
    for (size_t i = 0; i < lstNote.size(); ++i) {
        Vector3 p = lstNote[i]->position();
        Trace::Emit("tile", {{"i", i}, {"x", p.x}, {"y", p.y}, {"z", p.z}, {"type", list.At(i).GetInt("type")},
                             {"moving", lstInfoNode[i]->isMove}, {"active", lstNote[i]->gameObject()->activeSelf()},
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
