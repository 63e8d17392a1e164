#include "scene/PlayWorld.h"

#include <string>

#include "gameplay/GAMEPLAY.h"
#include "platform/core/BoxCollider.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefabs.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/CameraFollow.h"
#include "play/InfoNode.h"
#include "play/PlayReach.h"
#include "play/PlayerController.h"
#include "play/RaceLoop.h"
#include "play/SpawnNode.h"
#include "scene/BallPatterns.h"
#include "scene/BallSkins.h"
#include "scene/ResultPanels.h"

using namespace zuv;

namespace scene {
namespace {

// [SECTION] Palettes

struct Palette {
    const char* name;  // art prefix: night, sunset, ocean, neon
    uint32_t glow;     // tile tops and bursts
    uint32_t accent;   // star tiles and moving tiles
    uint32_t spark;    // particles
};

constexpr Palette kPalettes[kBackgroundSets] = {
    {"night", 0x7FD4FF, 0xFFD166, 0xBEE9FF},
    {"sunset", 0xFF8A5B, 0xFFE066, 0xFFC2A1},
    {"ocean", 0x4FF0D2, 0xB8F3FF, 0xA6FFF0},
    {"neon", 0xFF3CF2, 0x39FF88, 0xFF9CF8},
};

std::string TileSprite(int set, int type) {
    return std::string("tile_") + kPalettes[set].name + "_" + std::to_string(type);
}

// The tiles' children lie flat on the lane: the spawner turns the tile by -90 about x, so each
// flat part turns +90 back.
constexpr Vector3 kFlat{90, 0, 0};

GameObject* Child(GameObject* parent, const char* name) {
    return GameObject::Create(name, parent);
}

SpriteRenderer* AddSprite(GameObject* o, std::string sprite, Vector2 size, Color color, int order) {
    auto* s = o->AddComponent<SpriteRenderer>();
    s->sprite = std::move(sprite);
    s->size = size;
    s->color = color;
    s->sortingOrder = order;
    return s;
}

ParticleSystem* AddParticles(GameObject* o, uint32_t rgb, int count, float speed, float size, float life) {
    auto* p = o->AddComponent<ParticleSystem>();
    p->sprite = "particle";
    p->startColor = Color::RGB(rgb);
    p->burstCount = count;
    p->speed = speed;
    p->startSize = size;
    p->lifetime = life;
    p->sortingOrder = 12;  // bursts over tiles and ball
    return p;
}

// [SECTION] Templates

GameObject* BuildTile(int set, int type) {
    const Palette& pal = kPalettes[set];
    GameObject* root = GameObject::Create("Node_" + std::to_string(set) + "_" + std::to_string(type));
    auto* info = root->AddComponent<InfoNode>();

    GameObject* glow = Child(root, "Glow");  // soft light on the lane around the tile
    glow->transform().SetLocalEulerAngles(kFlat);
    AddSprite(glow, std::string("tile_glow_") + pal.name, {300, 200}, Color::RGB(pal.glow, 0.55f), 1);

    GameObject* top = Child(root, "NodeOn");
    top->transform().SetLocalEulerAngles(kFlat);
    AddSprite(top, TileSprite(set, type), {220, 130}, Color{}, 3);

    GameObject* flash = Child(root, "NodeShake");
    flash->transform().SetLocalEulerAngles(kFlat);
    flash->transform().SetLocalPosition({0, 1, 0});
    AddSprite(flash, "tile_flash", {240, 150}, Color::RGB(pal.glow), 4);
    flash->SetActive(false);  // the first strike shows the flash

    GameObject* hit = Child(root, "ParHit");
    hit->transform().SetLocalPosition({0, 10, 0});
    AddParticles(hit, pal.spark, 18, 420, 18, 0.5f);

    info->NodeOn = &top->transform();
    info->NodeShake = flash->GetComponent<SpriteRenderer>();
    info->ParHit = hit->GetComponent<ParticleSystem>();
    return root;
}

GameObject* BuildStarLine() {
    GameObject* root = GameObject::Create("StarLine");
    AddSprite(root, "star_line", {260, 160}, Color{}, 5);
    return root;
}

GameObject* BuildParStarLine() {
    GameObject* root = GameObject::Create("ParStarLine");
    AddParticles(root, 0xFFE27A, 40, 520, 26, 0.9f)->sprite = "star_particle";
    return root;
}

GameObject* BuildRaceMap(int set) {
    const Palette& pal = kPalettes[set];
    GameObject* root = GameObject::Create(std::string("RaceMap_") + pal.name);
    for (int k = 0; k < kSegments; ++k) {
        GameObject* seg = GameObject::Create("Segment" + std::to_string(k), root);
        seg->transform().SetLocalPosition({0, kSegmentLength * (static_cast<float>(k) + 0.5f), 2});
        AddSprite(seg, std::string("segment_") + pal.name, {760, kSegmentLength}, Color{1, 1, 1, 0.1f}, 0);
        auto* trigger = seg->AddComponent<BoxCollider>();
        trigger->isTrigger = true;
        // Just past the segment's far end: the segment moves ahead once the ball has left it.
        trigger->center = {0, kSegmentLength * 0.5f + 300, 0};
        trigger->size = {2000, 100, 2000};
        seg->AddComponent<RaceLoop>();
    }
    return root;
}

// [SECTION] The world

void BuildSpawner(PlayWorld& w) {
    GameObject* o = GameObject::Create("SpawnNode", w.root);
    auto* s = o->AddComponent<SpawnNode>();
    s->StarLine = "StarLine";
    s->ParStarLine = "ParStarLine";
    std::vector<std::string>* lists[kBackgroundSets] = {&s->lstNote1, &s->lstNote2, &s->lstNote3,
                                                        &s->lstNote4};
    for (int set = 0; set < kBackgroundSets; ++set)
        for (int type = 1; type <= kTileTypes; ++type)
            lists[set]->push_back("Node_" + std::to_string(set) + "_" + std::to_string(type));
    w.spawner = s;
}

std::vector<Material> Skins() {
    return BallSkins();
}

void BuildBall(PlayWorld& w, Camera* cam) {
    GameObject* o = GameObject::Create("PLAYER", w.root);
    auto* body = o->AddComponent<BoxCollider>();  // the body that recycles the road segments
    body->size = {100, 100, 100};
    GameObject* sphere = Child(o, "SpherePlayer");
    sphere->transform().SetLocalPosition({0, 0, -50});  // resting on the lane
    UseBallPatterns();
    auto* mesh = sphere->AddComponent<MeshRenderer>();
    mesh->radius = 50;
    mesh->sortingOrder = 10;  // over the tile it lands on
    mesh->material = Skins()[0];

    GameObject* parWin = GameObject::Create("ParWin", w.root);
    AddParticles(parWin, 0xFFFFFF, 60, 700, 30, 1.2f);
    GameObject* parWinEnd = Child(parWin, "ParWinEnd");
    parWinEnd->transform().SetLocalScale({0.3f, 0.3f, 0.3f});
    AddParticles(parWinEnd, 0xFFE27A, 80, 900, 36, 1.5f)->loop = true;
    parWin->SetActive(false);

    auto* ball = o->AddComponent<PlayerController>();
    ball->Cam = cam;
    ball->SpherePlayer = &sphere->transform();
    ball->ParWin = parWin->GetComponent<ParticleSystem>();
    ball->ParWinEnd = parWinEnd->GetComponent<ParticleSystem>();
    // The win flight starts slowly and speeds away.
    ball->easeEndMap = AnimationCurve{{{0, 0, 0, 0}, {1, 1, 2.2f, 2.2f}}};
    ball->lstSkinBall = Skins();
    ball->meshBall = mesh;
    w.ball = ball;
}

void BuildCamera(PlayWorld& w) {
    GameObject* o = GameObject::Create("Main Camera", w.root);
    // Behind and above the ball, pitched down 19 degrees: the ball sits in the lower third and
    // its highest jumps stay below the camera.
    o->transform().SetLocalPosition({0, -1300, -750});
    o->transform().SetLocalEulerAngles({-71, 0, 0});
    auto* cam = o->AddComponent<Camera>();
    cam->fieldOfView = PlayReach::kViewDegrees;
    cam->farClip = 20000;
    w.camera = o->AddComponent<CameraFollow>();
}

void BuildRoad(PlayWorld& w) {
    CameraFollow* c = w.camera;
    GameObject* raceMap = GameObject::Create("RaceMap", w.root);
    raceMap->transform().SetLocalPosition({0, 1400, 0});
    // The far view, facing the camera, its bottom edge on the horizon just under the road's far end
    // and its top some 20 pixels above the top of the view (the camera never changes its height).
    GameObject* bg = Child(raceMap, "BG");
    bg->transform().SetLocalPosition({0, 7000, -1257});
    bg->transform().SetLocalEulerAngles({-71, 0, 0});
    // No picture until the level's background set is drawn (LoadBG): nothing is made for a set
    // that is never shown.
    AddSprite(bg, "", {6640, 3280}, Color{}, -10);  // a little wider than the view
    // The lane and the ground around it, from just in front of the camera to the horizon.
    GameObject* road = Child(raceMap, "Road");
    road->transform().SetLocalPosition({0, 1500, 4});
    AddSprite(road, "", {8200, 8000}, Color{}, -5);
    GameObject* posSpawn = Child(raceMap, "PosSpawn");
    // A segment the ball has just left goes to the end of the chain ahead.
    posSpawn->transform().SetLocalPosition({0, kSegmentLength * kSegments - 2200, 0});
    GameObject* gamePlay = GameObject::Create("GamePlay", w.root);

    c->RaceMap = &raceMap->transform();
    c->GamePlay = &gamePlay->transform();
    c->PosSpawn = &posSpawn->transform();
    c->SrBG = bg->GetComponent<SpriteRenderer>();
    c->SrRoad = road->GetComponent<SpriteRenderer>();
    for (const Palette& pal : kPalettes) {
        c->lstBG.push_back(std::string("bg_") + pal.name);
        c->lstRoad.push_back(std::string("road_") + pal.name);
        c->lstRaceMap.push_back(std::string("RaceMap_") + pal.name);
    }
}

// [SECTION] The gameplay screen

RectTransform* AddRect(GameObject* o, Vector2 anchor, Vector2 size, Vector3 position) {
    auto* r = o->AddComponent<RectTransform>();
    r->anchor = anchor;
    r->size = size;
    o->transform().SetLocalPosition(position);
    return r;
}

Text* AddText(GameObject* o, std::string_view text, int fontSize, Color color) {
    auto* t = o->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

void BuildScreen(PlayWorld& w) {
    GameObject* o = GameObject::Create("GAMEPLAY", w.root);
    AddRect(o, {0.5f, 0.5f}, {1080, 1920}, {0, 0, 0});
    o->AddComponent<Canvas>();  // the screen is drawn over the world
    auto* g = o->AddComponent<GAMEPLAY>();

    GameObject* score = Child(o, "Score");
    AddRect(score, {0.5f, 1}, {900, 200}, {0, -220, 0});
    g->txtScoreOnGame = AddText(score, "", 150, Color{});
    g->txtScoreOnGame->bold = true;

    GameObject* tutorial = Child(o, "Tutorial");
    AddRect(tutorial, {0.5f, 0.28f}, {1080, 400}, {0, 0, 0});
    GameObject* hand = Child(tutorial, "Hand");
    g->Hand = AddRect(hand, {0.5f, 0.5f}, {220, 220}, {250, 0, 0});
    hand->AddComponent<Image>()->sprite = "hand";
    GameObject* hint = Child(tutorial, "Hint");
    AddRect(hint, {0.5f, 0.5f}, {1000, 100}, {0, -200, 0});
    AddText(hint, "Hold and drag to move", 56, Color{1, 1, 1, 0.9f});
    tutorial->SetActive(false);  // the first swing starts from +250
    g->Tutorial = tutorial;
    BuildResultPanels(*g);  // under the overlay, which covers them on the way home

    GameObject* loading = Child(o, "Loading");
    AddRect(loading, {0.5f, 0.5f}, {1080, 1920}, {0, 0, 0});
    g->Loading = loading->AddComponent<Image>();
    g->Loading->sprite = "loading_bg";
    GameObject* headphone = Child(loading, "Headphone");
    AddRect(headphone, {0.5f, 0.5f}, {420, 420}, {0, 180, 0});
    g->Headphone = headphone->AddComponent<Image>();
    g->Headphone->sprite = "headphone";
    GameObject* userHp = Child(loading, "txtUserHP");
    AddRect(userHp, {0.5f, 0.5f}, {1000, 120}, {0, -120, 0});
    g->txtUserHP = AddText(userHp, "Use headphones for the best experience", 50, Color{1, 1, 1, 0.85f});
    GameObject* status = Child(loading, "txtLoading");
    AddRect(status, {0.5f, 0.5f}, {1000, 120}, {0, -260, 0});
    g->txtLoading = AddText(status, "Loading", 64, Color::RGB(0x7FD4FF));

    g->PLAYER = w.ball->gameObject();
    g->lstSkinBall = Skins();
    w.screen = g;
}

}  // namespace

void RegisterPlayPrefabs() {
    for (int set = 0; set < kBackgroundSets; ++set) {
        for (int type = 1; type <= kTileTypes; ++type)
            Prefabs::Register("Node_" + std::to_string(set) + "_" + std::to_string(type),
                              [set, type] { return BuildTile(set, type); });
        Prefabs::Register(std::string("RaceMap_") + kPalettes[set].name, [set] { return BuildRaceMap(set); });
    }
    Prefabs::Register("StarLine", [] { return BuildStarLine(); });
    Prefabs::Register("ParStarLine", [] { return BuildParStarLine(); });
}

PlayWorld BuildPlayWorld() {
    RegisterPlayPrefabs();
    Engine::Get().BeginBuild();
    PlayWorld w;
    w.root = GameObject::Create("Gameplay");
    BuildSpawner(w);
    BuildCamera(w);
    BuildBall(w, w.camera->GetComponent<Camera>());
    BuildRoad(w);
    w.camera->Character = &w.ball->transform();
    BuildScreen(w);
    Engine::Get().EndBuild(w.root);
    return w;
}

}  // namespace scene
