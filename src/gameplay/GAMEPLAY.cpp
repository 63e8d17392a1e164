#include "gameplay/GAMEPLAY.h"

#include <algorithm>
#include <string>

#include "ads/ADS.h"
#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "menu/MENUGAME.h"
#include "platform/core/Tween.h"
#include "platform/io/Trace.h"
#include "play/PlayerController.h"
#include "play/SpawnNode.h"
#include "progress/DATA.h"

using namespace zuv;

namespace {

// The results panel's star pulse.
constexpr float kStarStep = 0.5f;  // each star starts this long after the one before
constexpr float kStarFade = 0.5f;
constexpr float kStarGrow = 0.15f;
constexpr float kStarShrink = 0.35f;
constexpr float kStarPeak = 2.5f;
constexpr float kStarDoneDelay = 1.25f;  // count-up after one or two stars
constexpr int32_t kWinBonus = 50;

}  // namespace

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
    const InfoDataLevel* level = DATA::FindLevel(idLevel);
    float speed = level ? static_cast<float>(level->speed) : 0.0f;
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
    bool owned =
        skin > 0 && static_cast<size_t>(skin) < lstSkinBall.size() && DATA::instance->Get_Item(skin) == 1;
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
    Tween::LocalMoveX(Hand->transform(), -p, 1.0f).SetEase(Ease::InOutCubic).OnComplete([this] {
        ShowTutorial();
    });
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

void GAMEPLAY::StarPlus() {
    ++iStar;
}

// [SECTION] Restart and home

void GAMEPLAY::ButtonRestart() {
    SFX::instance->Sound_Click();
    iScore = 0;
    iStar = 0;
    MUSIC::instance->RestartMusic();
    SetPanel(ENDGAME, false);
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
    if (Trace::On()) Trace::Emit("status", {{"text", "Loading"}});
    FadeOverlay(1, [this] {
        if (MENUG) MENUG->SetActive(true);
        MUSIC::instance->isWaveMusic = true;
        SetPanel(ENDGAME, false);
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

// [SECTION] Continue offer

void GAMEPLAY::ShowContinues() {
    SetPanel(CONTINUES, true);
    StartRoutine("CountContinues", CountContinues());
}

// One number a second, 10 down to 0; each step starts the next under the same name, so stopping
// the name ends the count wherever it is. After "0" the offer stays open.
Routine GAMEPLAY::CountContinues() {
    SFX::instance->Sound_CountCont();
    if (txtContinues) txtContinues->SetText(std::to_string(iCountContinues));
    Trace::Emit("countdown", {{"value", iCountContinues}});
    --iCountContinues;
    co_await WaitSeconds{1};
    if (iCountContinues >= 0) StartRoutine("CountContinues", CountContinues());
}

void GAMEPLAY::Button_AdsContinues_Click() {
    SFX::instance->Sound_Click();
    ShowReward(Reward::Continues);
}

void GAMEPLAY::Ads_ContinuesDone() {
    // A reward that arrives with no offer open (the run has ended since) seats no ball.
    if (!CONTINUES || !CONTINUES->activeSelf()) return;
    SFX::instance->Sound_Play();
    StopRoutine("CountContinues");
    iCountContinues = 10;
    if (txtContinues) txtContinues->SetText("10");
    SetPanel(CONTINUES, false);
    PlayerController::instance->Continues();
    ShowTutorial();
}

void GAMEPLAY::Button_Nothank_Click() {
    SFX::instance->Sound_Click();
    StopRoutine("CountContinues");
    SetPanel(CONTINUES, false);
    ShowInterEndGame();
}

// [SECTION] Results panel

void GAMEPLAY::ShowEndGame() {
    SFX::instance->Sound_EndGame();
    iCountContinues = 10;
    if (txtScoreOnGame) txtScoreOnGame->SetText("");
    SetPanel(ENDGAME, true);
    if (ButtonX2Diamond && !ButtonX2Diamond->activeSelf()) ButtonX2Diamond->SetActive(true);
    const InfoDataLevel* level = DATA::FindLevel(idLevel);
    if (txtNameSongEG) txtNameSongEG->SetText(level ? level->nameLevel : "");
    for (ObjectRef<Image>* star : {&Star_1, &Star_2, &Star_3})
        if (*star) Tween::Fade(**star, 0, 0);
    iDiamondPlus = iScore / 10 + iStar * 10;
    if (txtScoreEG) txtScoreEG->SetText("0");
    if (txtDiamondPlusEG) txtDiamondPlusEG->SetText("0");
    // Booked before any animation: leaving the panel at once keeps the payout and the stars.
    DATA::instance->SetDataEndGame(idLevel, iDiamondPlus, iStar);
    Trace::Emit("payout", {{"diamonds", iDiamondPlus}, {"stars", iStar}, {"score", iScore}});
    ShowBestStar();
}

// The earned stars pop in one after the other, half a second apart; the count-up follows.
void GAMEPLAY::ShowBestStar() {
    if (iStar <= 0) {
        ShowStarDone();
        return;
    }
    ObjectRef<Image>* stars[] = {&Star_1, &Star_2, &Star_3};
    for (int k = 0; k < 3 && k < iStar; ++k)
        if (*stars[k]) PulseStar(**stars[k], kStarStep * static_cast<float>(k), k == 2);
    if (iStar < 3) Invoke("ShowStarDone", kStarDoneDelay, [this] { ShowStarDone(); });
}

void GAMEPLAY::PulseStar(Image& star, float delay, bool last) {
    Tween::Fade(star, 1, kStarFade).SetDelay(delay).OnComplete([] { SFX::instance->Sound_StarEnd(); });
    Transform& t = star.transform();
    Tween::Scale(t, kStarPeak, kStarGrow).SetDelay(delay).SetEase(Ease::OutCirc).OnComplete([this, &t, last] {
        TweenRef shrink = Tween::Scale(t, 1, kStarShrink).SetEase(Ease::InCirc);
        if (last) shrink.OnComplete([this] { ShowStarDone(); });
    });
}

void GAMEPLAY::ShowStarDone() {
    SFX::instance->Sound_UpScore();
    // Longer counts for bigger scores: 1 s below 200 points, 2 s below 300, 3 s from there on.
    float d = std::clamp(static_cast<float>(iScore / 100), 1.0f, 3.0f);
    if (txtScoreEG) Tween::Text(*txtScoreEG, std::to_string(iScore), d);
    if (iDiamondPlus != 0) {
        SFX::instance->Sound_DiamondBuy();
        if (txtDiamondPlusEG) Tween::Text(*txtDiamondPlusEG, "+" + std::to_string(iDiamondPlus), d);
        DATA::instance->UpDiamondEnd(0);  // the total label runs up to the booked balance
    } else if (txtDiamondPlusEG) {
        txtDiamondPlusEG->SetText("0");
    }
}

void GAMEPLAY::Buttonx2Diamond_Click() {
    SFX::instance->Sound_Click();
    ShowReward(Reward::x2Diamond);
}

void GAMEPLAY::AdsDone_x2Diamond() {
    // The button goes with the first doubling: one doubling per results panel.
    if (!ButtonX2Diamond || !ButtonX2Diamond->activeSelf()) return;
    SFX::instance->Sound_RewardDiamond();
    DATA::instance->UpDiamondEnd(iDiamondPlus);
    ButtonX2Diamond->SetActive(false);
}

// [SECTION] Win panel

void GAMEPLAY::WinDone() {
    SFX::instance->Sound_RewardWin();
    SetPanel(WINNER, true);
    DATA::instance->GetDiamondWin();
    if (!WinScale) return;
    Tween::Scale(WinScale->transform(), 1, 0.25f).OnComplete([this] {
        if (ButtonXWin) ButtonXWin->SetActive(true);
    });
}

void GAMEPLAY::ButonAdsRewardWin_Click() {
    SFX::instance->Sound_Click();
    ShowReward(Reward::WinDiamond);
}

void GAMEPLAY::RewardWin_Done() {
    // The button goes with the first bonus: one bonus per win panel.
    if (!ButtonGetDiamondWin || !ButtonGetDiamondWin->activeSelf()) return;
    SFX::instance->Sound_RewardDiamond();
    DATA::instance->UpDiamondWin(kWinBonus);
    ButtonGetDiamondWin->SetActive(false);
}

void GAMEPLAY::ButtonXWin_Click() {
    SFX::instance->Sound_Click();
    if (WinScale) {
        // A pop-in still running must not bring the body back after it is hidden.
        Tween::Kill(&WinScale->transform());
        Tween::Scale(WinScale->transform(), 0, 0);
    }
    SetPanel(WINNER, false);
    if (ButtonGetDiamondWin && !ButtonGetDiamondWin->activeSelf()) ButtonGetDiamondWin->SetActive(true);
    ShowInterEndGame();
}

// [SECTION] Panels and advertisements

void GAMEPLAY::SetPanel(ObjectRef<GameObject>& panel, bool open) {
    if (!panel || panel->activeSelf() == open) return;
    panel->SetActive(open);
    Trace::Emit("panel", {{"name", panel->name()}, {"open", open}});
}

// A scene without an ad manager (the play-map tool) behaves as when no advertisement can be
// shown: the results open at once, and a rewarded request shows nothing and pays nothing.
void GAMEPLAY::ShowInterEndGame() {
    if (ADS::instance)
        ADS::instance->ShowInter_EndGame();  // it opens the results when the advertisement closes
    else
        ShowEndGame();
}

void GAMEPLAY::ShowReward(Reward reward) {
    if (!ADS::instance) return;
    switch (reward) {
        case Reward::Continues:
            ADS::instance->ShowReward_Continues();
            break;
        case Reward::x2Diamond:
            ADS::instance->ShowReward_x2Diamond();
            break;
        case Reward::WinDiamond:
            ADS::instance->ShowReward_WinDiamond();
            break;
    }
}

// [SECTION] A level that could not be built

void GAMEPLAY::LoadFailed(int32_t id) {
    idLevel = id;
    BackHome();
}
