#include "scene/GameScene.h"

#include <string>

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "gameplay/GAMEPLAY.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/io/Resources.h"
#include "platform/io/Trace.h"
#include "progress/DATA.h"
#include "scene/AdManager.h"
#include "scene/RunManagers.h"
#include "startup/LoadDataGame.h"
#include "startup/OPENGAME.h"

using namespace zuv;

namespace scene {
namespace {

// A manager's object, inactive until the start-up sequence wakes it.
GameObject* Sleeping(const char* name, GameObject* parent) {
    GameObject* o = GameObject::Create(name, parent);
    o->SetActive(false);
    return o;
}

void BuildManagers(GameScene& s) {
    Engine::Get().BeginBuild();
    s.managers = GameObject::Create("Managers");
    // First in the scene, so that its first-activation step (the first stage) runs before any other.
    GameObject* start = GameObject::Create("LoadDataGame", s.managers);
    s.startup = start->AddComponent<LoadDataGame>();

    GameObject* data = Sleeping("DATA", s.managers);
    auto* store = data->AddComponent<DATA>();
    if (Result<std::string> catalogue = Resources::LoadText("Level"))
        store->AssetData = *catalogue;
    else
        Log::Line(catalogue.error().message);  // the store then yields an empty catalogue

    GameObject* effects = Sleeping("SFX", s.managers);
    effects->AddComponent<AudioSource>();
    LoadEffects(*effects->AddComponent<SFX>());

    GameObject* music = Sleeping("MUSIC", s.managers);
    auto* musicSource = music->AddComponent<AudioSource>();
    music->AddComponent<MUSIC>()->auSource = musicSource;

    GameObject* ads = BuildAdManager(s.managers);
    ads->SetActive(false);

    s.startup->ADS_OBJ = ads;
    s.startup->DATA_OBJ = data;
    s.startup->SFX_OBJ = effects;
    s.startup->MUSIC_OBJ = music;
    Engine::Get().EndBuild(s.managers);
}

}  // namespace

GameScene BuildGameScene() {
    GameScene s;
    Engine::Get().BeginBuild();
    BuildManagers(s);
    s.world = BuildPlayWorld();
    GameObject* screen = s.world.screen->gameObject();
    s.startup->GAMEPLAY_OBJ = screen;
    screen->SetActive(false);  // the menu shows first
    Engine::Get().EndBuild(nullptr);
    Trace::Emit("scene", {{"name", OPENGAME::kMainScene}});
    return s;
}

}  // namespace scene
