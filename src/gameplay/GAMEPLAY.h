// The gameplay screen: takes a built level, hands it to the ball, shows the tutorial hand, fades the
// loading overlay out and arms the ball; counts score and stars; restarts or returns home.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/render/MeshRenderer.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/Routine.h"
#include "platform/ui/Text.h"
#include "platform/core/Transform.h"

class InfoNode;

class GAMEPLAY : public zuv::Component {
public:
    static GAMEPLAY* instance;
    zuv::ObjectRef<zuv::Image> Loading;                // backdrop of the loading overlay
    zuv::ObjectRef<zuv::Image> Headphone;              // headphone picture of the overlay
    zuv::ObjectRef<zuv::Text> txtUserHP;               // hint label of the overlay
    zuv::ObjectRef<zuv::Text> txtLoading;              // status label of the overlay
    zuv::ObjectRef<zuv::Text> txtScoreOnGame;          // score during the run
    zuv::ObjectRef<zuv::Text> txtNameSongEG;           // results panel: song name
    zuv::ObjectRef<zuv::Text> txtScoreEG;              // results panel: score
    zuv::ObjectRef<zuv::Text> txtDiamondPlusEG;        // results panel: diamonds earned
    zuv::ObjectRef<zuv::RectTransform> Hand;           // the tutorial hand
    zuv::ObjectRef<zuv::GameObject> MENUG;             // root of the menu screen
    zuv::ObjectRef<zuv::GameObject> Tutorial;          // the tutorial hint, holding the hand
    zuv::ObjectRef<zuv::GameObject> CONTINUES;         // continue offer panel
    zuv::ObjectRef<zuv::GameObject> ENDGAME;           // results panel
    zuv::ObjectRef<zuv::GameObject> WINNER;            // win panel
    zuv::ObjectRef<zuv::GameObject> ButtonXWin;        // win panel: close
    zuv::ObjectRef<zuv::GameObject> PLAYER;            // the ball's object
    zuv::ObjectRef<zuv::GameObject> ButtonGetDiamondWin;
    zuv::ObjectRef<zuv::GameObject> ButtonX2Diamond;
    zuv::ObjectRef<zuv::RectTransform> WinScale;       // body of the win panel
    zuv::ObjectRef<zuv::Image> Star_1, Star_2, Star_3; // stars of the results panel
    zuv::ObjectRef<zuv::Text> txtContinues;            // countdown of the continue offer
    std::vector<zuv::Material> lstSkinBall;            // ball skins by skin id
    int32_t iCountContinues = 10;                      // next countdown number
    float xPosHand = 250;                              // local x the hand is moving to
    int32_t idLevel = 0;                               // level being played
    int32_t iScore = 0;
    int32_t iStar = 0;
    int32_t iDiamondPlus = 0;

    // Tells a tool that drives the game (the play-map command) that a run is over: "win", "miss"
    // or "error" (the level could not be built). The game itself does not use it.
    std::function<void(std::string_view result)> onRunOver;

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

    // The ends of a run, called by the ball. The continue offer and the win panel are not built
    // yet: for now these only report the end of the run through onRunOver.
    void ShowContinues();
    void WinDone();

    // A level that could not be built: the spawner has logged why; the screen goes back home.
    void LoadFailed(int32_t idLevel);

private:
    zuv::Routine LoadingData();
    void ShowTutorial();
    void FadeOverlay(float alpha, std::function<void()> done);
    void BackHome();
};
