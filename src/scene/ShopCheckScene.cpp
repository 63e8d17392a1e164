/*
 * Registers three scenes that differ only in the arguments to Build: the shop tab, the settings
 * tab, and the settings with the credits open. Build puts together managers, play world and menu,
 * then opens the tab through the menu's own click handlers.
 */
#include "scene/ShopCheckScene.h"

#include "gameplay/GAMEPLAY.h"
#include "menu/MENUGAME.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "scene/MenuScreen.h"
#include "scene/PlayWorld.h"
#include "scene/RunManagers.h"
#include "scene/SettingsPanels.h"
#include "scene/ShopPanels.h"
#include "shop/GAMEMANAGER.h"
#include "shop/SettingManager.h"

using namespace zuv;

namespace scene {

void ShopCheckScene::Register() {
    Engine::Get().RegisterScene(kShopTab, [] { Build(kTabShop, false); });
    Engine::Get().RegisterScene(kSettingsTab, [] { Build(kTabSetting, false); });
    Engine::Get().RegisterScene(kSettingsCredits, [] { Build(kTabSetting, true); });
}

void ShopCheckScene::Build(int tab, bool credits) {
    // Passes on the mode the audio device is in; a device already open is not opened again.
    GameObject* managers = BuildRunManagers(AudioDevice::IsHeadless());
    BuildGameManager(managers);
    PlayWorld world = BuildPlayWorld();
    MenuScreen menu = BuildMenuScreen(world.screen->gameObject());
    BuildShopPanel(menu.shopContent);
    BuildSettingsPanel(menu.settingContent, menu.root);
    // Hidden only now, since the menu is built from this object.
    world.screen->gameObject()->SetActive(false);
    // No level list and no preview: the overlay is lifted at once.
    if (Image* overlay = menu.menu->Loading.get()) overlay->gameObject()->SetActive(false);
    if (tab == kTabShop) menu.menu->ButtonShop_Click();
    if (tab == kTabSetting) menu.menu->ButtonSetting_Click();
    // Needs the settings panel built above, which creates the SettingManager.
    if (credits && SettingManager::instance) SettingManager::instance->ButtonCreadit();
}

}  // namespace scene
