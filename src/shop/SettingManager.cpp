/*
 * Runs the settings panel's sound switches and its credits. The on/off state lives in the static
 * flags of SFX and MUSIC, not here; each button changes its flag and then redraws its picture from
 * it. LoadSetting redraws both pictures without changing anything, and the credits text comes from
 * GAMEMANAGER.
 */
#include "shop/SettingManager.h"

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "platform/io/Trace.h"
#include "shop/GAMEMANAGER.h"

SettingManager* SettingManager::instance = nullptr;

void SettingManager::Awake() {
    if (!instance) instance = this;
}

void SettingManager::Start() {
    myRect = gameObject()->GetComponent<zuv::RectTransform>();
}

void SettingManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// [SECTION] Switches

void SettingManager::SetMusicSFX(bool isOn, zuv::Image* Status) {
    if (Status) Status->sprite = isOn ? Status_On : Status_Off;
}

// The click comes first, so it is heard when effects go off and silent when they come back on.
void SettingManager::ButtonSFX() {
    SFX::instance->Sound_Click();
    SFX::isOnAudio = !SFX::isOnAudio;
    SetMusicSFX(SFX::isOnAudio, StatusSFX.get());
}

void SettingManager::ButtonMusic() {
    SFX::instance->Sound_Click();
    // The switch must happen before the next line reads the flag, or the picture would show the
    // old state.
    MUSIC::instance->SettingMusic();
    SetMusicSFX(MUSIC::isOnMusic, StatusMusic.get());
}

void SettingManager::LoadSetting() {
    SetMusicSFX(MUSIC::isOnMusic, StatusMusic.get());
    SetMusicSFX(SFX::isOnAudio, StatusSFX.get());
}

// [SECTION] Credits

void SettingManager::ButtonCreadit() {
    SFX::instance->Sound_Click();
    ShowCredit(true);
    GAMEMANAGER::instance->setCredit(ContentCredit.get());  // rebuilt each time the panel opens
}

void SettingManager::ButtonCreditHide() {
    SFX::instance->Sound_Click();
    ShowCredit(false);
}

void SettingManager::ShowCredit(bool shown) {
    zuv::GameObject* panel = CREDIT.get();
    // Asking for the state the panel is already in does nothing, so the trace holds real openings
    // and closings only.
    if (!panel || panel->activeSelf() == shown) return;
    panel->SetActive(shown);
    zuv::Trace::Emit("panel", {{"name", panel->name()}, {"open", shown}});
}
