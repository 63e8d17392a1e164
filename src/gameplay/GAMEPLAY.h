// The gameplay screen: takes a built level, hands it to the ball, shows the tutorial hand, fades the
// loading overlay out and arms the ball; counts score and stars; ends a run with the continue offer,
// the win panel and the results panel with its payout; restarts or returns home.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class InfoNode;

class GAMEPLAY : public zuv::Component {
public:
    static GAMEPLAY* instance;
    zuv::ObjectRef<zuv::Image> Loading;          // backdrop of the loading overlay
    zuv::ObjectRef<zuv::Image> Headphone;        // headphone picture of the overlay
    zuv::ObjectRef<zuv::Text> txtUserHP;         // hint label of the overlay
    zuv::ObjectRef<zuv::Text> txtLoading;        // status label of the overlay
    zuv::ObjectRef<zuv::Text> txtScoreOnGame;    // score during the run
    zuv::ObjectRef<zuv::Text> txtNameSongEG;     // results panel: song name
    zuv::ObjectRef<zuv::Text> txtScoreEG;        // results panel: score
    zuv::ObjectRef<zuv::Text> txtDiamondPlusEG;  // results panel: diamonds earned
    zuv::ObjectRef<zuv::RectTransform> Hand;     // the tutorial hand
    zuv::ObjectRef<zuv::GameObject> MENUG;       // root of the menu screen
    zuv::ObjectRef<zuv::GameObject> Tutorial;    // the tutorial hint, holding the hand
    zuv::ObjectRef<zuv::GameObject> CONTINUES;   // continue offer panel
    zuv::ObjectRef<zuv::GameObject> ENDGAME;     // results panel
    zuv::ObjectRef<zuv::GameObject> WINNER;      // win panel
    zuv::ObjectRef<zuv::GameObject> ButtonXWin;  // win panel: close
    zuv::ObjectRef<zuv::GameObject> PLAYER;      // the ball's object
    zuv::ObjectRef<zuv::GameObject> ButtonGetDiamondWin;
    zuv::ObjectRef<zuv::GameObject> ButtonX2Diamond;
    zuv::ObjectRef<zuv::RectTransform> WinScale;        // body of the win panel
    zuv::ObjectRef<zuv::Image> Star_1, Star_2, Star_3;  // stars of the results panel
    zuv::ObjectRef<zuv::Text> txtContinues;             // countdown of the continue offer
    std::vector<zuv::Material> lstSkinBall;             // ball skins by skin id
    int32_t iCountContinues = 10;                       // next countdown number
    float xPosHand = 250;                               // local x the hand is moving to
    int32_t idLevel = 0;                                // level being played
    int32_t iScore = 0;
    int32_t iStar = 0;
    int32_t iDiamondPlus = 0;

    void Awake() override;
    ~GAMEPLAY() override;

    void LoadData(int32_t idLevel, const std::vector<zuv::ObjectRef<zuv::Transform>>& lstNote,
                  const std::vector<zuv::ObjectRef<InfoNode>>& lstInfoNode);
    zuv::Material GetMatBall() const;
    void HideTutorial();
    void ScoreUp();
    void StarPlus();
    void ButtonRestart();
    void ButtonHome();
    void ShowLoading();
    void HideLoading();

    // The continue offer, after the ball's fall from a miss.
    void ShowContinues();
    void Button_AdsContinues_Click();
    void Ads_ContinuesDone();  // reward 5 earned: the ball waits on the missed tile
    void Button_Nothank_Click();

    // The results panel, after the end-of-run interstitial (or at once when there is none).
    void ShowEndGame();
    void Buttonx2Diamond_Click();
    void AdsDone_x2Diamond();  // reward 6 earned: the run pays a second time

    // The win panel, after the ball's win effect.
    void WinDone();
    void ButonAdsRewardWin_Click();
    void RewardWin_Done();  // reward 7 earned: 50 diamonds
    void ButtonXWin_Click();

    // A level that could not be built: the spawner has logged why; the screen goes back home.
    void LoadFailed(int32_t idLevel);

private:
    zuv::Routine LoadingData();
    void ShowTutorial();
    void FadeOverlay(float alpha, std::function<void()> done);
    void BackHome();

    zuv::Routine CountContinues();
    void ShowBestStar();
    void ShowStarDone();
    void PulseStar(zuv::Image& star, float delay, bool last);
    void SetPanel(zuv::ObjectRef<zuv::GameObject>& panel, bool open);
    void ShowInterEndGame();
    enum class Reward { Continues = 5, x2Diamond = 6, WinDiamond = 7 };
    void ShowReward(Reward reward);
};
