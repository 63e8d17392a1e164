#include "menu/InfoLevel.h"

#include <string>

#include "ads/ADS.h"
#include "audio/SFX.h"
#include "menu/MENUGAME.h"
#include "platform/io/Trace.h"
#include "progress/DATA.h"
#include "startup/LevelSource.h"

using namespace zuv;

namespace {

constexpr float kRemoveAskSeconds = 3;  // a second press on remove counts this long

}  // namespace

// [SECTION] Filling

void InfoLevel::getInfoLevel(int32_t id, std::string_view name, std::string_view singerName,
                             int32_t speedLevel, int32_t typeLevel, int32_t priceLevel, bool hot,
                             bool unlocked, std::string_view sprHead, std::string_view sprStar) {
    idLevel = id;
    nameLevel = name;
    singer = singerName;
    speed = speedLevel;
    type = typeLevel;
    price = priceLevel;
    ishot = hot;
    isUnlock = unlocked;
    if (NAMESONG) NAMESONG->SetText(nameLevel);
    if (SINGER) SINGER->SetText(singer);
    const bool mySong = LevelSource::IsMySong(idLevel);
    // The badge is too small for an imported song's long id; a note marks the player's own songs.
    if (ID) ID->SetText(mySong ? "\u266A" : std::to_string(idLevel));
    if (HEADLEVEL) HEADLEVEL->sprite = sprHead;
    if (HOT) HOT->SetActive(ishot);
    if (BUTTONREMOVE) BUTTONREMOVE->SetActive(mySong);
    if (BUTTONDIFFICULTY) BUTTONDIFFICULTY->SetActive(mySong);
    ShowDataLevel(sprStar);
}

void InfoLevel::ShowDataLevel(std::string_view sprStar) {
    if (isUnlock) {
        ShowUnlocked();
        if (BESTSTAR) BESTSTAR->sprite = sprStar;
        return;
    }
    if (BESTSTAR) BESTSTAR->gameObject()->SetActive(false);
    if (BUTTONPLAY) BUTTONPLAY->SetActive(false);
    if (PRICE) PRICE->SetText(std::to_string(price));
    // The buy and advertisement buttons stay as the template has them: shown.
}

// The unlocked look: the play button and the stars; the unlock buttons are destroyed, not hidden,
// so that nothing can bring them back.
void InfoLevel::ShowUnlocked() {
    if (BUTTONPLAY) BUTTONPLAY->SetActive(true);
    if (BUTTONDIAMOND) GameObject::Destroy(BUTTONDIAMOND.get());
    if (BUTTONADS) GameObject::Destroy(BUTTONADS.get());
    if (BESTSTAR) BESTSTAR->gameObject()->SetActive(true);
}

// [SECTION] Buttons

void InfoLevel::ButtonPlay_Click() {
    SFX::instance->Sound_Play();
    MENUGAME::instance->LevelPlay(this);
}

// No click sound here: the outcome's own sound is the answer to the press.
void InfoLevel::ButtonDiamond_Click() {
    // The payment, the unlock and the selection are one change: a kill never takes the diamonds
    // and leaves the level locked.
    if (DATA::instance->BuyLevel(idLevel, price)) {
        SFX::instance->Sound_DiamondBuy();
        ShowBought();
    } else {
        SFX::instance->Sound_NotDiamond();
        MENUGAME::instance->ShowNotDiamond();
    }
}

void InfoLevel::ButtonAds_Click() {
    SFX::instance->Sound_Click();
    // The ad manager remembers this entry and unlocks it when the reward is earned.
    if (ADS::instance) ADS::instance->ShowReward_UnlockLevel(this);
}

void InfoLevel::ButtonRemove_Click() {
    SFX::instance->Sound_Click();
    if (!isRemoveAsked) {
        isRemoveAsked = true;
        if (REMOVEASK) REMOVEASK->SetActive(true);
        Invoke("DisarmRemove", kRemoveAskSeconds, [this] { DisarmRemove(); });
        return;
    }
    CancelInvoke("DisarmRemove");
    MENUGAME::instance->RemoveMySong(this);
}

void InfoLevel::ShowDifficulty(const std::string& now) {
    nextDifficulty = now == "easy" ? "normal" : now == "normal" ? "hard" : "easy";
    if (txtDifficulty) txtDifficulty->SetText("Lay as " + nextDifficulty);
}

void InfoLevel::ButtonDifficulty_Click() {
    SFX::instance->Sound_Click();
    MENUGAME::instance->LayMySongAgain(this);
}

void InfoLevel::DisarmRemove() {
    isRemoveAsked = false;
    if (REMOVEASK) REMOVEASK->SetActive(false);
}

// [SECTION] Unlock and stars

void InfoLevel::UnlockLevel() {
    ShowBought();
    DATA::instance->UnlockLevel(idLevel);
}

void InfoLevel::ShowBought() {
    MENUGAME::instance->LevelPlay(this);
    ShowUnlocked();  // the star picture stays the template's until the way back sets it
}

void InfoLevel::UpdateBestStar(std::string_view sprStar) {
    if (BESTSTAR) BESTSTAR->sprite = sprStar;
    if (Trace::On()) Trace::Emit("entry", {{"level", idLevel}, {"stars", std::string(sprStar)}});
}
