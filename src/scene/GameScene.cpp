#include "scene/GameScene.h"

#include <string>

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "gameplay/GAMEPLAY.h"
#include "menu/MENUGAME.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/io/Resources.h"
#include "platform/io/Trace.h"
#include "progress/DATA.h"
#include "scene/AdManager.h"
#include "scene/DownloadPanels.h"
#include "scene/MenuScreen.h"
#include "scene/RunManagers.h"
#include "scene/SettingsPanels.h"
#include "scene/ShopPanels.h"
#include "shop/GAMEMANAGER.h"
#include "shop/LatencySetting.h"
#include "startup/ASSETBUNDLE.h"
#include "startup/LoadDataGame.h"
#include "startup/OPENGAME.h"

using namespace zuv;

namespace scene {
namespace {

// A manager's object, inactive until the start-up sequence wakes it.
GameObject* Sleeping(GameObject* object) {
    object->SetActive(false);
    return object;
}

// The builders of the screens find the managers through their instance fields, as the game's
// classes do. While the scene is put together the sleeping managers are announced there, so that
// the screens' labels and bars are wired to them; they are withdrawn before any creation step
// runs, and each manager sets its own field when the start-up sequence wakes it.
template <class T>
class Announce {
public:
    explicit Announce(T* manager) { T::instance = manager; }
    ~Announce() { T::instance = nullptr; }
    Announce(const Announce&) = delete;
    Announce& operator=(const Announce&) = delete;
};

void BuildManagers(GameScene& s) {
    Engine::Get().BeginBuild();
    s.managers = GameObject::Create("Managers");
    // First in the scene, so that its first-activation step (the first stage) runs before any other.
    s.startup = GameObject::Create("LoadDataGame", s.managers)->AddComponent<LoadDataGame>();

    s.links = BuildGameManager(s.managers);
    Sleeping(s.links->gameObject());

    GameObject* data = Sleeping(GameObject::Create("DATA", s.managers));
    s.store = data->AddComponent<DATA>();
    data->AddComponent<LatencySetting>();
    if (Result<std::string> catalogue = Resources::LoadText("Level"))
        s.store->AssetData = *catalogue;
    else
        Log::Line(
            catalogue.error().message);  // the store then yields an empty catalogue, and the menu says so

    GameObject* effects = Sleeping(GameObject::Create("SFX", s.managers));
    effects->AddComponent<AudioSource>();
    s.effects = effects->AddComponent<SFX>();
    LoadEffects(*s.effects);

    GameObject* music = Sleeping(GameObject::Create("MUSIC", s.managers));
    auto* musicSource = music->AddComponent<AudioSource>();
    s.music = music->AddComponent<MUSIC>();
    s.music->auSource = musicSource;

    s.ads = Sleeping(BuildAdManager(s.managers));

    s.startup->GAMEMANAGER_OBJ = s.links->gameObject();
    s.startup->ADS_OBJ = s.ads;
    s.startup->DATA_OBJ = data;
    s.startup->SFX_OBJ = effects;
    s.startup->MUSIC_OBJ = music;
    Engine::Get().EndBuild(s.managers);
}

void BuildScreens(GameScene& s) {
    Announce<DATA> store(s.store);
    Announce<MUSIC> music(s.music);
    Announce<SFX> effects(s.effects);
    Announce<GAMEMANAGER> links(s.links);

    s.world = BuildPlayWorld();
    GameObject* screen = s.world.screen->gameObject();
    MenuScreen menu = BuildMenuScreen(screen);
    s.menu = menu.menu;
    s.world.screen->MENUG = menu.root;
    BuildShopPanel(menu.shopContent);
    BuildSettingsPanel(menu.settingContent, menu.root);
    BuildConnectFailMenu(menu.root, s.links);
    BuildConnectFailPlay(screen, s.links);
    BuildNotSaved(menu.root, s.links);
    // Awake from the start: the menu asks it for the preview in the last stage.
    s.delivery = BuildSongDelivery(s.managers, *s.world.screen, menu.root);
    s.startup->ASSETBUNDLE_OBJ = s.delivery->gameObject();

    s.startup->GAMEPLAY_OBJ = screen;
    s.startup->MENUGAME_OBJ = menu.root;
    screen->SetActive(false);  // the menu shows first
    Sleeping(menu.root);
}

}  // namespace

GameScene BuildGameScene() {
    GameScene s;
    Engine::Get().BeginBuild();
    BuildManagers(s);
    BuildScreens(s);
    Engine::Get().EndBuild(nullptr);
    Trace::Emit("scene", {{"name", OPENGAME::kMainScene}});
    return s;
}

}  // namespace scene
