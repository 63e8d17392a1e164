// The sound-effects player: one call per game event, each a one-shot on the effects source while
// the effects switch is on. Effects overlap and never touch the music.
#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"

class SFX : public zuv::Component {
public:
    static SFX* instance;   // the live player
    static bool isOnAudio;  // the effects switch: on once the player is active; never stored
    zuv::ObjectRef<zuv::AudioSource> aSource;           // the effects source, on this object
    std::shared_ptr<zuv::AudioClip> clipClick;          // ordinary buttons
    std::shared_ptr<zuv::AudioClip> clipMainClick;      // the menu's tabs
    std::shared_ptr<zuv::AudioClip> clipPlay;           // a level starts
    std::shared_ptr<zuv::AudioClip> clipEndGame;        // the results panel opens
    std::shared_ptr<zuv::AudioClip> clipDie;            // the ball misses
    std::shared_ptr<zuv::AudioClip> clipStarLine;       // a star tile is struck
    std::shared_ptr<zuv::AudioClip> clipCountCont;      // each step of the continue countdown
    std::shared_ptr<zuv::AudioClip> clipStarEnd;        // a results star appears
    std::shared_ptr<zuv::AudioClip> clipUpScore;        // the score counts up
    std::shared_ptr<zuv::AudioClip> clipRewardWin;      // the win panel opens
    std::shared_ptr<zuv::AudioClip> clipRewardDiamond;  // diamonds paid by an advertisement
    std::shared_ptr<zuv::AudioClip> clipNotDiamond;     // a purchase refused
    std::shared_ptr<zuv::AudioClip> clipDiamondBuy;     // a purchase made, a diamond reward counted
    std::shared_ptr<zuv::AudioClip> clipClickBall;      // a ball skin selected
    std::shared_ptr<zuv::AudioClip> clipUnlockBall;     // a ball skin unlocked

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Sound_Click();
    void Sound_MainClick();
    void Sound_Play();
    void Sound_EndGame();
    void Sound_Die();
    void Sound_StarLine();
    void Sound_CountCont();
    void Sound_StarEnd();
    void Sound_UpScore();
    void Sound_RewardWin();
    void Sound_RewardDiamond();
    void Sound_NotDiamond();
    void Sound_DiamondBuy();
    void Sound_ClickBall();
    void Sound_UnlockBall();

private:
    void PlayOnce(const std::shared_ptr<zuv::AudioClip>& clip, const char* name);
};
