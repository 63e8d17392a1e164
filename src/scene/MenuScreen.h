// The menu screen as the "Gameplay" scene holds it: its own canvas with the header (title, star and
// diamond totals, free-diamonds and rate buttons), the spectrum bars, the three tab panels over a
// tab bar, the rate prompt, the not-enough-diamonds popup and the loading overlay on top; and the
// level entry template the level list is cloned from.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

class DATA;
class InfoWaveMusic;
class MENUGAME;
class MUSIC;
class MySongsPopup;

namespace scene {

// Tab indices, as the menu's lists hold them.
constexpr int kTabLevel = 0;
constexpr int kTabShop = 1;
constexpr int kTabSetting = 2;
// The menu's spectrum display: one bar per spectrum sample.
constexpr int kSpectrumBars = 64;
// Covers handed to the level entries in turn: one per catalogue level.
constexpr int kCovers = 12;

// Registers the level entry template "LevelSpawn". Safe to call again.
void RegisterMenuPrefabs();

struct MenuScreen {
    zuv::GameObject* root = nullptr;  // "MENUGAME": the menu screen's root, with its canvas
    MENUGAME* menu = nullptr;
    MySongsPopup* mySongs = nullptr;  // the add-a-song popup's controller
    // Where the shop and the settings put their content: an empty area under each tab's title.
    zuv::GameObject* shopContent = nullptr;
    zuv::GameObject* settingContent = nullptr;
    zuv::Text* txtStarMenu = nullptr;  // the progress store's menu counters
    zuv::Text* txtDiamondMenu = nullptr;
    std::vector<InfoWaveMusic*> bars;  // the music player's spectrum bars, in sample order
};

// Builds the menu screen at the scene root in build mode, wired to the gameplay screen's root.
// The counters and the bars are handed to `store` and `music`, or, when those are not given, to
// the live managers if there are any (a scene that wakes its managers later passes them). The
// overlay is opaque and the level tab selected; the list is built later by LoadDataLevel.
MenuScreen BuildMenuScreen(zuv::GameObject* gameplayScreen, DATA* store = nullptr, MUSIC* music = nullptr);

// The content area of a tab panel ("MENUGAME/<panel>/Content"), for code that fills a tab.
zuv::GameObject* TabContent(const MenuScreen& screen, int tab);

}  // namespace scene
