#include "audio/SFX.h"

#include "platform/core/GameObject.h"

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
    if (instance == this) instance = nullptr;
}

void SFX::PlayOnce(const std::shared_ptr<zuv::AudioClip>& clip) {
    if (isOnAudio && aSource) aSource->PlayOneShot(clip);
}

void SFX::Sound_Click() {
    PlayOnce(clipClick);
}
void SFX::Sound_MainClick() {
    PlayOnce(clipMainClick);
}
void SFX::Sound_Play() {
    PlayOnce(clipPlay);
}
void SFX::Sound_EndGame() {
    PlayOnce(clipEndGame);
}
void SFX::Sound_Die() {
    PlayOnce(clipDie);
}
void SFX::Sound_StarLine() {
    PlayOnce(clipStarLine);
}
void SFX::Sound_CountCont() {
    PlayOnce(clipCountCont);
}
void SFX::Sound_StarEnd() {
    PlayOnce(clipStarEnd);
}
void SFX::Sound_UpScore() {
    PlayOnce(clipUpScore);
}
void SFX::Sound_RewardWin() {
    PlayOnce(clipRewardWin);
}
void SFX::Sound_RewardDiamond() {
    PlayOnce(clipRewardDiamond);
}
void SFX::Sound_NotDiamond() {
    PlayOnce(clipNotDiamond);
}
void SFX::Sound_DiamondBuy() {
    PlayOnce(clipDiamondBuy);
}
void SFX::Sound_ClickBall() {
    PlayOnce(clipClickBall);
}
void SFX::Sound_UnlockBall() {
    PlayOnce(clipUnlockBall);
}
