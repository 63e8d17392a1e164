// The menu opened on the shop tab, or on the settings tab with the credits shown, on a fresh or
// existing store: what the shop's screenshots are taken of, and a quick look for artists.
#pragma once

namespace scene {

class ShopCheckScene {
public:
    static constexpr const char* kShopTab = "ShopTab";
    static constexpr const char* kSettingsTab = "SettingsTab";
    static constexpr const char* kSettingsCredits = "SettingsCredits";

    static void Register();  // the three scenes, with the engine
    static void Build(int tab, bool credits);
};

}  // namespace scene
