// One entry of the menu's level list: number, song, singer, cover and hot mark; best stars and a
// play button once unlocked, the price and the two ways to unlock (diamonds, an advertisement)
// while locked. Unlocking starts the level at once. An entry of the player's own songs is always
// open and has a button that removes the song.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class InfoLevel : public zuv::Component {
public:
    zuv::ObjectRef<zuv::Image> HEADLEVEL;  // cover picture
    zuv::ObjectRef<zuv::Image> BESTSTAR;   // best-star picture
    zuv::ObjectRef<zuv::Text> ID;          // level number
    zuv::ObjectRef<zuv::Text> NAMESONG;
    zuv::ObjectRef<zuv::Text> SINGER;
    zuv::ObjectRef<zuv::Text> PRICE;  // price in diamonds
    zuv::ObjectRef<zuv::GameObject> BUTTONPLAY;
    zuv::ObjectRef<zuv::GameObject> BUTTONDIAMOND;     // buys the level with diamonds
    zuv::ObjectRef<zuv::GameObject> BUTTONADS;         // unlocks it for a rewarded advertisement
    zuv::ObjectRef<zuv::GameObject> HOT;               // hot mark
    zuv::ObjectRef<zuv::GameObject> BUTTONREMOVE;      // deletes one of the player's own songs
    zuv::ObjectRef<zuv::GameObject> REMOVEASK;         // "Tap again to remove", after a first press
    zuv::ObjectRef<zuv::GameObject> BUTTONDIFFICULTY;  // lays one of the player's songs again
    zuv::ObjectRef<zuv::Text> txtDifficulty;           // the difficulty that button lays
    int32_t idLevel = 0;                               // level id, 1-based
    std::string nameLevel;
    std::string singer;
    int32_t speed = 0;
    int32_t type = 0;
    int32_t price = 0;  // diamonds
    bool ishot = false;
    bool isUnlock = false;       // unlocked when the entry was filled
    bool isRemoveAsked = false;  // the remove button was pressed once
    std::string nextDifficulty;  // a player's song: the difficulty its difficulty button lays

    void getInfoLevel(int32_t idLevel, std::string_view nameLevel, std::string_view singer, int32_t speed,
                      int32_t type, int32_t price, bool ishot, bool isUnlock, std::string_view sprHead,
                      std::string_view sprStar);
    void ButtonPlay_Click();
    void ButtonDiamond_Click();
    void ButtonAds_Click();
    // A song and its stars cannot come back: the first press asks, a second within 3 s removes.
    void ButtonRemove_Click();
    void DisarmRemove();
    // A player's song is laid at `now`: the difficulty button offers the next one.
    void ShowDifficulty(const std::string& now);
    void ButtonDifficulty_Click();
    void UnlockLevel();
    void UpdateBestStar(std::string_view sprStar);

private:
    void ShowDataLevel(std::string_view sprStar);
    void ShowUnlocked();
    void ShowBought();  // opens the level just unlocked and shows the entry unlocked
};
