/*
 * Registers the recorder's object templates, then assembles its scene in code: the recorder's root
 * with pen, lane and song source, the camera, the empty MAP and a canvas of labels. Build keeps
 * one outer build open around the inner ones, so objects are created first and the recorder's
 * fields are filled in last, once what they point to exists. The templates and the recorder are
 * linked only by name strings, which must agree on both sides.
 */
#include "scene/RecorderScene.h"

#include <string>

#include "authoring/GMS_CREATE.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace zuv;

namespace scene {
namespace {

// The order argument layers the scene from back to front: lane -5, range edges -4, tile glow 1,
// tile top 3, moving mark 4, pen 6. A new sprite needs a number that fits between these.
SpriteRenderer* AddSprite(GameObject* o, std::string sprite, Vector2 size, Color color, int order) {
    auto* s = o->AddComponent<SpriteRenderer>();
    s->sprite = std::move(sprite);
    s->size = size;
    s->color = color;
    s->sortingOrder = order;
    return s;
}

// A recorded tile: the glow on the lane and the tile's top, flat on the lane (clones are unrotated).
GameObject* BuildNote(int type) {
    GameObject* root = GameObject::Create("RecNote_" + std::to_string(type));
    // Types count from 1 but the array from 0: type 2 reads kNoteX[1] and stands at x -240. A type
    // outside 1 to 8 would read past the array.
    root->transform().SetPosition({RecorderScene::kNoteX[type - 1], 0, 0});
    AddSprite(GameObject::Create("Glow", root), "tile_glow_night", {300, 200}, Color::RGB(0x7FD4FF, 0.55f),
              1);
    AddSprite(GameObject::Create("NodeOn", root), "tile_night_" + std::to_string(type), {220, 130}, Color{},
              3);
    return root;
}

GameObject* BuildMoveMark() {
    GameObject* root = GameObject::Create(GMS_CREATE::kMoveMark);
    AddSprite(root, "tile_flash", {70, 70}, Color::RGB(0xFFD166), 4);
    return root;
}

Text* AddLabel(GameObject* parent, const char* name, Vector2 anchor, Vector3 position, Vector2 size,
               const char* text, int fontSize) {
    GameObject* o = GameObject::Create(name, parent);
    auto* rect = o->AddComponent<RectTransform>();
    rect->anchor = anchor;
    rect->size = size;
    o->transform().SetLocalPosition(position);
    auto* label = o->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->color = Color{1, 1, 1, 0.9f};
    return label;
}

}  // namespace

void RecorderScene::RegisterPrefabs() {
    // The type is captured by value because the template function can run after the loop variable
    // is gone.
    for (int type = 1; type <= 8; ++type)
        Prefabs::Register("RecNote_" + std::to_string(type), [type] { return BuildNote(type); });
    Prefabs::Register(GMS_CREATE::kMoveMark, [] { return BuildMoveMark(); });
}

GMS_CREATE* RecorderScene::Build(const Settings& settings) {
    RegisterPrefabs();
    Engine& engine = Engine::Get();
    // This outer build is closed by EndBuild(nullptr) at the end; every BeginBuild in between
    // needs its own EndBuild.
    engine.BeginBuild();

    engine.BeginBuild();
    GameObject* root = GameObject::Create("GMS_CREATE");
    // The pen: where the next tile drops. The lane and the random range's edges travel with it.
    AddSprite(GameObject::Create("Pen", root), "particle", {90, 90}, Color::RGB(0xFFFFFF), 6);
    GameObject* lane = GameObject::Create("Lane", root);
    // Centred 2500 ahead and 7000 long, the lane reaches from 1000 behind the pen to 6000 in front
    // of it.
    lane->transform().SetLocalPosition({0, 2500, 2});
    AddSprite(lane, "road_night", {760, 7000}, Color{}, -5);
    // The outermost keyed tiles stand at x -240 and 240, so their centres lie just outside these
    // lines.
    for (float x : {-210.0f, 210.0f}) {
        GameObject* edge = GameObject::Create("RandomEdge", root);
        edge->transform().SetLocalPosition({x, 2500, 1});
        AddSprite(edge, "white", {6, 7000}, Color{1, 1, 1, 0.25f}, -4);
    }
    auto* source = root->AddComponent<AudioSource>();
    auto* recorder = root->AddComponent<GMS_CREATE>();
    engine.EndBuild(root);

    engine.BeginBuild();
    GameObject* cam = GameObject::Create("Main Camera");
    // High above and behind the pen, looking 70 degrees down: the designer sees the tiles just laid
    // and the lane ahead.
    cam->transform().SetPosition({0, -600, -1400});
    // With no rotation the camera looks straight down at the lane, so tilting by 20 leaves 70
    // degrees.
    cam->transform().SetEulerAngles({-20, 0, 0});
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 60;
    camera->farClip = 20000;
    engine.EndBuild(cam);

    GameObject* map = GameObject::Create("MAP");

    engine.BeginBuild();
    GameObject* canvas = GameObject::Create("Canvas");
    auto* rect = canvas->AddComponent<RectTransform>();
    rect->size = {1080, 1920};
    canvas->AddComponent<Canvas>();
    Text* status = AddLabel(canvas, "Status", {0.5f, 1}, {0, -120, 0}, {1040, 90}, "", 44);
    // The three key lines are 70 high and 70 apart, at 210, 140 and 70 above the bottom edge, so
    // they touch without overlapping.
    AddLabel(canvas, "Keys", {0.5f, 0}, {0, 210, 0}, {1040, 70},
             "Space start    Z random    X random, moving", 36);
    AddLabel(canvas, "Lanes", {0.5f, 0}, {0, 140, 0}, {1040, 70},
             "Q W E  and  A S D F: the lanes, left to right", 36);
    AddLabel(canvas, "Export", {0.5f, 0}, {0, 70, 0}, {1040, 70}, "K load    L export    Esc keep and close",
             36);
    engine.EndBuild(canvas);

    recorder->idCreate = settings.level;
    recorder->Cam = &cam->transform();
    recorder->MAP = &map->transform();
    recorder->aSource = source;
    recorder->aClip = settings.song;
    recorder->speed = settings.speed;
    // These names must match the ones RegisterPrefabs builds from the type number.
    recorder->Note1 = "RecNote_1";
    recorder->Note2 = "RecNote_2";
    recorder->Note3 = "RecNote_3";
    recorder->Note4 = "RecNote_4";
    recorder->Note5 = "RecNote_5";
    recorder->Note6 = "RecNote_6";
    recorder->Note7 = "RecNote_7";
    recorder->Note8 = "RecNote_8";
    // Recordings and exported maps share one directory.
    recorder->templateDir = settings.outDir;
    recorder->exportDir = settings.outDir;
    recorder->txtStatus = status;
    engine.EndBuild(nullptr);
    return recorder;
}

}  // namespace scene
