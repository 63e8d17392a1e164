/*
 * Builds a scene with one root that holds a camera, a world of sprites, a ball and particles, and
 * a canvas with two labels and a button. Register hands the engine a builder under kName, and
 * Build does the work between BeginBuild and EndBuild. The helpers above Build each make or place
 * one object, and the positions tests rely on come from the header's constants.
 */
#include "scene/RenderCheckScene.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/BallPatterns.h"

namespace zuv {
namespace {

// The object is created without a parent, so the caller has to attach it with SetParent, or it
// stays outside the tree that Build passes to EndBuild.
GameObject* Sprite(const char* name, Vector3 position, Vector2 size, Color color, int order) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(position);
    auto* sprite = go->AddComponent<SpriteRenderer>();
    sprite->sprite = "white";
    sprite->size = size;
    sprite->color = color;
    sprite->sortingOrder = order;
    return go;
}

// The position is an offset from the anchor with y up: anchor {0.5, 1.0} with {0, -380} lies 380
// units below the parent's top edge.
RectTransform* Place(GameObject* go, Vector2 anchor, Vector2 position, Vector2 size) {
    auto* rect = go->AddComponent<RectTransform>();
    rect->anchor = anchor;
    rect->size = size;
    go->transform().SetLocalPosition({position.x, position.y, 0});
    return rect;
}

Text* Label(GameObject* parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size,
            const char* text, int fontSize, Color color) {
    GameObject* go = GameObject::Create(name, parent);
    Place(go, anchor, position, size);
    auto* label = go->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->color = color;
    return label;
}

}  // namespace

void RenderCheckScene::Register() {
    // Nothing is created here; the objects appear when the engine runs the builder.
    Engine::Get().RegisterScene(kName, [] { Build(); });
}

void RenderCheckScene::Build() {
    Engine& engine = Engine::Get();
    engine.BeginBuild();
    GameObject* root = GameObject::Create("RenderCheck");

    GameObject* cameraObject = GameObject::Create("Main Camera", root);
    cameraObject->transform().SetPosition(kCameraPosition);
    cameraObject->transform().SetEulerAngles(kCameraEuler);
    cameraObject->AddComponent<Camera>();

    GameObject* world = GameObject::Create("World", root);
    // Road and tile both lie at z 0, so their sorting orders, -10 and 0, tell them apart.
    Sprite("Road", {0, 4000, 0}, {700, 9000}, Color::RGB(0x5A6478), -10)
        ->transform()
        .SetParent(&world->transform());
    Sprite("Tile", kTilePosition, kTileSize, Color::RGB(kTileColor), 0)
        ->transform()
        .SetParent(&world->transform());

    GameObject* ball = GameObject::Create("Ball", world);
    ball->transform().SetPosition(kBallPosition);
    scene::UseBallPatterns();
    auto* mesh = ball->AddComponent<MeshRenderer>();
    mesh->radius = kBallRadius;
    mesh->material = {"check", Color::RGB(kBallColor), Color::RGB(0x2040FF), 1, 0.6f};

    GameObject* sparks = GameObject::Create("Sparks", world);
    sparks->transform().SetPosition({220, 900, -120});
    auto* particles = sparks->AddComponent<ParticleSystem>();
    particles->startColor = Color::RGB(0xFFF080);
    // Looping keeps the effect alive, so a screenshot need not hit a certain moment.
    particles->loop = true;

    GameObject* canvas = GameObject::Create("Canvas", root);
    canvas->AddComponent<Canvas>();
    // The constant counts from the canvas corner but the anchor is its centre, so half of 1080 x
    // 1920 is taken off: {540, 1700} becomes {0, 740}.
    Label(canvas, "Title", {0.5f, 0.5f}, kTitleCenter - Vector2{540, 960}, kTitleSize, "ZUV Stepper", 120,
          Color::RGB(kTitleColor));
    // The mark-up gives one colour as hex and one by name, so both forms are drawn.
    Label(canvas, "Score", {0.5f, 1.0f}, {0, -380}, {1000, 120},
          "<color=#FF8000>Score</color> <color=white>128</color>", 72, Color::RGB(0xFFFFFF));

    GameObject* button = GameObject::Create("ButtonPlay", canvas);
    Place(button, {0.5f, 0.0f}, {0, 220}, {520, 160});
    auto* image = button->AddComponent<Image>();
    image->color = Color::RGB(0x2C6BED);
    // The log line is the press's only effect, so it shows that the press arrived.
    button->AddComponent<Button>()->onClick = [] { Log::Line("PLAY"); };
    Label(button, "Caption", {0.5f, 0.5f}, {0, 0}, {520, 160}, "Play", 80, Color::RGB(0xFFFFFF));

    engine.EndBuild(root);
    // Played only after EndBuild, when the whole tree is complete.
    particles->Play();
}

}  // namespace zuv
