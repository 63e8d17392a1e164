#include "gameplay/GAMEPLAY.h"

#include <string>

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "menu/MENUGAME.h"
#include "platform/core/Tween.h"
#include "play/PlayerController.h"
#include "play/SpawnNode.h"
#include "progress/DATA.h"

using namespace zuv;

GAMEPLAY* GAMEPLAY::instance = nullptr;

void GAMEPLAY::Awake() {
    if (!instance) instance = this;
}

GAMEPLAY::~GAMEPLAY() {
    if (instance == this) instance = nullptr;
}

// [SECTION] Loading a level

void GAMEPLAY::LoadData(int32_t id, const std::vector<ObjectRef<Transform>>& lstNote,
                        const std::vector<ObjectRef<InfoNode>>& lstInfoNode) {
    idLevel = id;
    iScore = 0;
    iStar = 0;
    float speed = static_cast<float>(DATA::listLevels[static_cast<size_t>(idLevel - 1)].speed);
    PlayerController::instance->LoadData(lstNote, lstInfoNode, speed);
    StartRoutine("LoadingData", LoadingData());
    DATA::instance->Set_Level_Selected(idLevel);
}

Routine GAMEPLAY::LoadingData() {
    ShowTutorial();
    co_await WaitSeconds{0.1f};
    FadeOverlay(0, [this] {
        if (Loading) Loading->gameObject()->SetActive(false);
        PlayerController::instance->isStartGame = true;
    });
}

// Fades the overlay's parts; `done` runs when the backdrop's fade completes.
void GAMEPLAY::FadeOverlay(float alpha, std::function<void()> done) {
    if (Headphone) Tween::Fade(*Headphone, alpha, 0.25f);
    if (txtUserHP) Tween::Fade(*txtUserHP, alpha, 0.25f);
    if (txtLoading) Tween::Fade(*txtLoading, alpha, 0.25f);
    if (Loading)
        Tween::Fade(*Loading, alpha, 0.3f).OnComplete(std::move(done));
    else if (done)
        done();
}

// A stored selection that names no owned skin of the list (a doctored or older store) dresses
// the ball in skin 0, the free one, as the shop shows it.
Material GAMEPLAY::GetMatBall() const {
    if (lstSkinBall.empty()) return Material{};
    int32_t skin = DATA::instance->Get_Item_Selected();
    bool owned = skin > 0 && static_cast<size_t>(skin) < lstSkinBall.size() && DATA::instance->Get_Item(skin) == 1;
    return lstSkinBall[owned ? static_cast<size_t>(skin) : 0];
}

// [SECTION] Tutorial hand

void GAMEPLAY::ShowTutorial() {
    float p = xPosHand;
    if (!Tutorial->activeSelf()) {
        Vector3 local = Hand->transform().localPosition();
        Hand->transform().SetLocalPosition({250, local.y, local.z});
        Tutorial->SetActive(true);
        xPosHand = 250;
        p = 250;
    }
    xPosHand = -p;
    Tween::LocalMoveX(Hand->transform(), -p, 1.0f).SetEase(Ease::InOutCubic).OnComplete([this] { ShowTutorial(); });
}

void GAMEPLAY::HideTutorial() {
    // Completing the running leg starts a new one from its callback; the same kill removes it.
    Tween::Kill(&Hand->transform(), true);
    Tutorial->SetActive(false);
}

// [SECTION] Score and stars

void GAMEPLAY::ScoreUp() {
    ++iScore;
    if (txtScoreOnGame) txtScoreOnGame->SetText(std::to_string(iScore));
}

void GAMEPLAY::StarPlus() { ++iStar; }

// [SECTION] Restart and home

void GAMEPLAY::ButtonRestart() {
    SFX::instance->Sound_Click();
    iScore = 0;
    iStar = 0;
    MUSIC::instance->RestartMusic();
    if (ENDGAME) ENDGAME->SetActive(false);
    ShowTutorial();
    if (PLAYER) PLAYER->SetActive(true);
    PlayerController::instance->Restart();
}

void GAMEPLAY::ButtonHome() {
    SFX::instance->Sound_Click();
    BackHome();
}

void GAMEPLAY::BackHome() {
    MUSIC::instance->RestartMusic();
    SpawnNode::instance->DestroyMap();
    if (Loading) Loading->gameObject()->SetActive(true);
    if (txtLoading) txtLoading->SetText("Loading");
    FadeOverlay(1, [this] {
        if (MENUG) MENUG->SetActive(true);
        MUSIC::instance->isWaveMusic = true;
        if (ENDGAME) ENDGAME->SetActive(false);
        PlayerController::instance->Home();
        if (PLAYER) PLAYER->SetActive(true);
        // The menu finishes the way back: rate prompt, best stars, menu music, totals, its overlay.
        if (MENUGAME::instance) MENUGAME::instance->EndGameBackHome();
        gameObject()->SetActive(false);
    });
}

void GAMEPLAY::ShowLoading() {
    if (Loading) Loading->gameObject()->SetActive(true);
}

void GAMEPLAY::HideLoading() {
    FadeOverlay(0, [this] {
        if (Loading) Loading->gameObject()->SetActive(false);
    });
}

// [SECTION] Ends of a run

void GAMEPLAY::ShowContinues() {
    if (onRunOver) onRunOver("miss");
}

void GAMEPLAY::WinDone() {
    if (onRunOver) onRunOver("win");
}

void GAMEPLAY::LoadFailed(int32_t id) {
    idLevel = id;
    if (onRunOver) onRunOver("error");
    BackHome();
}
