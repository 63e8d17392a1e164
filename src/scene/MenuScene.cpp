#include "scene/MenuScene.h"

#include "gameplay/GAMEPLAY.h"
#include "import/MySongs.h"
#include "menu/MENUGAME.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/io/Resources.h"
#include "progress/DATA.h"
#include "scene/AdManager.h"
#include "scene/DownloadPanels.h"
#include "scene/MenuScreen.h"
#include "scene/PlayWorld.h"
#include "scene/RunManagers.h"
#include "scene/SettingsPanels.h"
#include "scene/ShopPanels.h"

using namespace zuv;

namespace scene {

void RegisterMenuScene() {
    Engine::Get().RegisterScene(kMenuSceneName, [] { BuildMenuScene(); });
}

void BuildMenuScene() {
    GameObject* managers = BuildRunManagers(AudioDevice::IsHeadless());
    // The links and ad managers wake once their settings are written.
    Engine::Get().BeginBuild();
    GAMEMANAGER* links = BuildGameManager(managers);
    BuildAdManager(managers);
    Engine::Get().EndBuild(managers);
    // The catalogue is read once per process; a missing one leaves the list empty, and the menu
    // says so.
    if (DATA::listLevels.empty()) {
        if (Result<std::string> text = Resources::LoadText("Level")) DATA::strData = *text;
        DATA::getJsonDataLevel();
    }
    MySongs::Load();
    PlayWorld world = BuildPlayWorld();
    MenuScreen menu = BuildMenuScreen(world.screen->gameObject());
    world.screen->MENUG = menu.root;
    BuildSongDelivery(managers, *world.screen, menu.root);
    BuildShopPanel(menu.shopContent);
    BuildSettingsPanel(menu.settingContent, menu.root);
    BuildConnectFailMenu(menu.root, links);
    BuildConnectFailPlay(world.screen->gameObject(), links);
    BuildNotSaved(menu.root, links);
    world.screen->gameObject()->SetActive(false);
    DATA::instance->GetDiamondMenu();
    menu.menu->LoadDataLevel();
}

}  // namespace scene
