/*
 * Plays the game's sound effects as one-shots on an audio source of the same object. Each public
 * call hands its clip and its own name to PlayOnce, the one place that checks the switch and the
 * source and reports to the trace. Nothing sounds until Start has found the source and turned the
 * switch on.
 */
#include "audio/SFX.h"

#include "platform/core/GameObject.h"
#include "platform/io/Trace.h"

SFX* SFX::instance = nullptr;
bool SFX::isOnAudio = false;

void SFX::Awake() {
    if (!instance) instance = this;
}

// Effects stay silent until the player is first active: then its own source is found and the
// switch goes on.
void SFX::Start() {
    aSource = gameObject()->GetComponent<zuv::AudioSource>();
    isOnAudio = true;
}

void SFX::OnDestroy() {
    // A second player that goes away must not clear the pointer to the first.
    if (instance == this) instance = nullptr;
}

// The trace hears every effect that sounds, by its operation's name.
void SFX::PlayOnce(const std::shared_ptr<zuv::AudioClip>& clip, const char* name) {
    // A call that comes too early is dropped, not queued, and leaves no line in the trace.
    if (!isOnAudio || !aSource) return;
    aSource->PlayOneShot(clip);
    // The name is the method's, so it stays the same whichever clip is assigned.
    if (zuv::Trace::On()) zuv::Trace::Emit("sound", {{"name", name}});
}

void SFX::Sound_Click() {
    PlayOnce(clipClick, "Sound_Click");
}
void SFX::Sound_MainClick() {
    PlayOnce(clipMainClick, "Sound_MainClick");
}
void SFX::Sound_Play() {
    PlayOnce(clipPlay, "Sound_Play");
}
void SFX::Sound_EndGame() {
    PlayOnce(clipEndGame, "Sound_EndGame");
}
void SFX::Sound_Die() {
    PlayOnce(clipDie, "Sound_Die");
}
void SFX::Sound_StarLine() {
    PlayOnce(clipStarLine, "Sound_StarLine");
}
void SFX::Sound_CountCont() {
    PlayOnce(clipCountCont, "Sound_CountCont");
}
void SFX::Sound_StarEnd() {
    PlayOnce(clipStarEnd, "Sound_StarEnd");
}
void SFX::Sound_UpScore() {
    PlayOnce(clipUpScore, "Sound_UpScore");
}
void SFX::Sound_RewardWin() {
    PlayOnce(clipRewardWin, "Sound_RewardWin");
}
void SFX::Sound_RewardDiamond() {
    PlayOnce(clipRewardDiamond, "Sound_RewardDiamond");
}
void SFX::Sound_NotDiamond() {
    PlayOnce(clipNotDiamond, "Sound_NotDiamond");
}
void SFX::Sound_DiamondBuy() {
    PlayOnce(clipDiamondBuy, "Sound_DiamondBuy");
}
void SFX::Sound_ClickBall() {
    PlayOnce(clipClickBall, "Sound_ClickBall");
}
void SFX::Sound_UnlockBall() {
    PlayOnce(clipUnlockBall, "Sound_UnlockBall");
}
