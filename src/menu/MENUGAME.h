// The menu screen's controller: builds the level list once, switches the three tabs (levels, ball
// shop, settings), starts a level behind the loading overlay and takes the player back after a run
// or a failed download; owns the rate prompt, the not-enough-diamonds popup and the free-diamonds
// button, and adds the player's songs that the add-a-song popup (MySongsPopup) names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Result.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class InfoLevel;
struct InfoDataLevel;
struct MySong;

class MENUGAME : public zuv::Component {
public:
    static MENUGAME* instance;
    zuv::ObjectRef<zuv::GameObject> GAMEPLAYOBJ;                // root of the gameplay screen
    zuv::ObjectRef<zuv::GameObject> RATE;                       // the rate prompt
    zuv::ObjectRef<zuv::GameObject> NotDiamondObj;              // the not-enough-diamonds popup
    zuv::ObjectRef<zuv::Transform> RateMove;                    // the prompt's body, slides along world y
    zuv::ObjectRef<zuv::Transform> NoDiamondMove;               // the popup's body, slides along local y
    std::vector<zuv::ObjectRef<zuv::Image>> lstImgButtonMenu;   // tab button backgrounds, by tab
    std::vector<zuv::ObjectRef<zuv::Image>> lstIconButtonMenu;  // tab button icons, by tab
    std::vector<std::string> lstIconEnable;                     // icon of a selected tab
    std::vector<std::string> lstIconDisable;                    // icon of a tab not selected
    std::vector<zuv::ObjectRef<zuv::GameObject>> lstMenu;       // the tab panels, by tab
    zuv::ObjectRef<zuv::Image> Loading;                         // backdrop of the menu's overlay
    zuv::ObjectRef<zuv::Image> Headphone;                       // headphone picture of the overlay
    zuv::ObjectRef<zuv::Text> txtUserHeadphone;                 // hint label of the overlay
    zuv::ObjectRef<zuv::Text> txtLoading;                       // status label of the overlay
    std::vector<std::string> lstAvatar;                         // covers, handed to the entries in turn
    std::vector<std::string> lstStar;                           // best-star pictures for 0 to 3 stars
    std::string LevelSpawn;                                     // template of one level entry
    zuv::ObjectRef<zuv::Transform> ContentLevel;                // container of the level list
    int32_t idAvataring = 0;                                    // index of the next cover
    zuv::ObjectRef<InfoLevel> LevelPlaying;                     // the entry started last
    int32_t idMenu = 0;                                         // the selected tab
    // Shown on the level tab instead of the list when the catalogue gave no level.
    zuv::ObjectRef<zuv::GameObject> EmptyList;
    // The "My songs" heading of the list, with its add button; the player's songs follow it.
    zuv::ObjectRef<zuv::GameObject> MySongsHeader;

    void Awake() override;
    ~MENUGAME() override;

    // `lateSeconds`: how far past its due time the start-up called it; the overlay's fade is that
    // much shorter, so the menu takes input when the start-up's timetable says.
    void LoadDataLevel(float lateSeconds = 0);
    void HideLoading(float lateSeconds = 0);
    void LevelPlay(InfoLevel* infoLevel);

    void ButtonLevel_Click();
    void ButtonShop_Click();
    void ButtonSetting_Click();

    void EndGameBackHome();
    void ABBackHome();

    void Button_ShowRate_Click();
    void Button_RateNow_Click();
    void Button_RateLater_Click();

    void ShowNotDiamond();
    void ButtonXNotDiamond_Click();
    void ButtonAds_DiamondMenu_Not_Click();
    void AdsDone_DiamondMenu_Not();
    void ButtonAds_DiamondMenu_Click();
    void AdsDone_DiamondMenu();

    // The player's own songs: one imported this session joins the list; removing one deletes its
    // files and stars, and its entry.
    void AddMySong(const MySong& song);
    void RemoveMySong(InfoLevel* entry);
    // Lays the entry's song again at the difficulty its button offers, behind the overlay.
    void LayMySongAgain(InfoLevel* entry);
    // Imports a song file behind the overlay, which shows the analysis as it goes (a dropped
    // file, or the popup's field), at the popup's difficulty.
    void ImportSong(const std::string& path);
    void ImportProgress(double done);
    void ImportDone(const zuv::Result<MySong>& song);

    // The entries of the level list, in catalogue order, then the player's songs (tests, tools).
    const std::vector<zuv::ObjectRef<InfoLevel>>& entries() const { return lstLevel; }

private:
    void CheckAutoRate();
    void SelectTab(int t);
    void FadeOverlay(float alpha, std::function<void()> done, float seconds);
    void OpenRate();
    void SlideRate(float y, float duration, std::function<void()> done);
    void SlideNotDiamond(float y, float duration, std::function<void()> done);
    const std::string& StarSprite(int idLevel) const;
    std::string DifficultyOf(int32_t id) const;
    int32_t layingAgain = 0;  // the player's song being laid again, 0 while none is
    void AddEntry(const InfoDataLevel& record);

    std::vector<zuv::ObjectRef<InfoLevel>> lstLevel;
};
