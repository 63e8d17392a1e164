/*
 * Builds the opening screen object by object and gives the engine a builder for each of the two
 * scenes. RegisterGameScenes only hands the builders over under their names; the work happens when
 * one is called. BuildSplashScene makes one canvas root, hangs the pictures and texts under it,
 * and adds OPENGAME to that root last, all between BeginBuild and EndBuild.
 */
#include "scene/SplashScene.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/io/Trace.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/GameScene.h"
#include "scene/RunManagers.h"
#include "startup/OPENGAME.h"

using namespace zuv;

namespace scene {
namespace {

GameObject* Element(GameObject* parent, const char* name, Vector2 at, Vector2 size) {
    GameObject* o = GameObject::Create(name, parent);
    auto* r = o->AddComponent<RectTransform>();
    r->size = size;
    o->transform().SetLocalPosition({at.x, at.y, 0});
    return o;
}

}  // namespace

void RegisterGameScenes() {
    Engine::Get().RegisterScene(kSplashScene, BuildSplashScene);
    Engine::Get().RegisterScene(OPENGAME::kMainScene, [] { BuildGameScene(); });
}

void BuildSplashScene() {
    // Decoded while the splash shows, not in the frame that builds the main scene.
    PreloadEffects();
    Engine::Get().BeginBuild();
    GameObject* root = GameObject::Create("Splash");
    root->AddComponent<Canvas>();
    GameObject* backdrop = Element(root, "Background", {0, 0}, {1080, 1920});
    backdrop->AddComponent<Image>()->sprite = "loading_bg";
    // Positions count from the centre of the canvas. The logo covers y -80 to 400, the studio
    // name's box -280 to -120 and the game title's -375 to -285, so they do not overlap; check the
    // neighbours when changing a size or a position.
    GameObject* logo = Element(root, "Logo", {0, 160}, {480, 480});
    logo->AddComponent<Image>()->sprite = "logo_tarven";
    GameObject* name = Element(root, "Studio", {0, -200}, {1000, 160});
    auto* label = name->AddComponent<Text>();
    label->SetText("TARVEN");
    label->fontSize = 120;
    label->bold = true;
    label->color = Color::RGB(0xE9F7FF);
    GameObject* game = Element(root, "Game", {0, -330}, {1000, 90});
    auto* title = game->AddComponent<Text>();
    title->SetText("ZUV Stepper");
    title->fontSize = 60;
    title->color = Color::RGB(0x7FD4FF);
    root->AddComponent<OPENGAME>();
    Engine::Get().EndBuild(root);
    Trace::Emit("scene", {{"name", kSplashScene}});
}

}  // namespace scene
