// The ad manager: keeps one interstitial and one rewarded advertisement loaded, retries failed
// loads, shows them when the game asks, and turns the ad network's events into game actions in
// its frame tick: the results panel after the end-of-run interstitial, and the rewards by id.
//
// The network raises its events on its own thread. Each handle's forwarders queue them to the main
// thread with the handle's own format, so every event is booked to the advertisement that raised
// it; all counters, handles and scene objects are touched on the main thread only. The two
// hand-over flags are set there and test-and-cleared in the frame tick.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/FullScreenAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"

class InfoLevel;
class InfoShop;

class ADS : public zuv::Component {
public:
    // A listener list of the scene: fired as a whole with the format of the advertisement that
    // raised the event (1 interstitial, 2 rewarded).
    using ListenerList = std::vector<std::function<void(int iType)>>;

    static ADS* instance;
    bool isCode = false;    // developer switch: every advertisement completes at once, none is shown
    bool isIDTest = false;  // developer switch: the network's published test units
    std::string ID_AppID;   // production ids, set in the scene from the settings
    std::string ID_Inter;
    std::string ID_Reward;
    std::string IDTest_AppID_Android;  // the network's published test units, by platform
    std::string IDTest_Inter_Android;
    std::string IDTest_Reward_Android;
    std::string IDTest_AppID_Ios;
    std::string IDTest_Inter_Ios;
    std::string IDTest_Reward_Ios;
    std::shared_ptr<void> bannerView;                     // never used: the game shows no banner
    std::shared_ptr<zuv::InterstitialAd> interstitialAd;  // the current interstitial
    std::shared_ptr<zuv::RewardedAd> rewardedAd;          // the current rewarded advertisement
    ListenerList OnAdLoadedEvent;
    ListenerList OnAdFailedToLoadEvent;
    ListenerList OnUserEarnedRewardEvent;
    ListenerList OnAdClosedEvent;
    ListenerList OnAdFailedToShowEvent;
    int32_t maxRequestAd = 5;               // immediate retries allowed per load cycle
    int32_t iTypeAd = 0;                    // the format last requested or shown: 1 interstitial, 2 rewarded
    std::atomic<bool> isInterDone{false};   // hand-over: an interstitial has closed (or was bypassed)
    bool isRequesting_Inter = false;        // an interstitial load cycle is under way
    int32_t countRequest_Inter = 0;         // retries used in it
    int32_t idReward = 0;                   // reward id last asked for
    std::atomic<bool> isRewardDone{false};  // hand-over: a reward has been earned (or bypassed)
    bool isRequesting_Reward = false;       // a rewarded load cycle is under way
    int32_t countRequest_Reward = 0;        // retries used in it
    zuv::ObjectRef<InfoLevel> LevelUnlock;  // level entry to unlock for reward id 3
    zuv::ObjectRef<InfoShop> BallUnlock;    // shop entry to unlock for reward id 4

    // Settings of the requests, set in the scene.
    std::string ID_TestDevice;      // the registered test device (32 hexadecimal digits)
    std::string Keyword = "music";  // the targeting keyword
    float timeOpenAd = 3;           // seconds a shown advertisement has to open before it counts as failed

    ADS();
    void Awake() override;
    void Start() override;
    void Update() override;
    ~ADS() override;

    // Called by the game's screens.
    void ShowInter_EndGame();
    void ShowReward_DiamondMenu();
    void ShowReward_DiamondMenu_Not();
    void ShowReward_UnlockLevel(InfoLevel* infoLevel);
    void ShowReward_UnlockBall(InfoShop* infoShop);
    void ShowReward_Continues();
    void ShowReward_x2Diamond();
    void ShowReward_WinDiamond();

    // A caller may equally set idReward and call these.
    void Show_Interstitial();
    void Show_Reward();

    const std::string& getIDAds(const std::string& idtest, const std::string& idofc) const;
    zuv::AdRequest CreateAdRequest() const;
    void Request_Intertitials();
    void Request_Reward();
    void ShowFail_Inter();
    void ShowFail_Reward();

    // The handlers the listener lists are bound to, each for the format of its event.
    void Event_RequestAd_Done(int iType);
    void Event_RequestAd_Fail(int iType);
    void Event_CloseAd(int iType);
    void Event_EarnAd(int iType);
    void Event_ShowAd_Fail(int iType);

private:
    enum class AdEvent : uint8_t { Loaded, FailedToLoad, Opened, FailedToShow, Closed, Earned };

    // What the manager knows of the advertisement of one format it showed last.
    struct Shown {
        std::shared_ptr<zuv::FullScreenAd> ad;
        bool open = false;     // shown, and neither closed nor failed yet
        bool earned = false;   // its reward has been taken (at most once)
        int32_t idReward = 0;  // the reward id of the request it was shown for
    };

    static void HandleInitCompleteAction(std::weak_ptr<bool> alive, ADS* self,
                                         const zuv::InitializationStatus& initstatus);
    void Subscribe(zuv::FullScreenAd& ad);
    std::function<void()> Forwarder(zuv::FullScreenAd& ad, AdEvent event);
    void OnAdEvent(const std::weak_ptr<zuv::FullScreenAd>& weakAd, zuv::AdFormat format, AdEvent event);
    void Fire(const ListenerList& list, int iType);
    void StartLoadCycle(int iType);
    void Request(int iType);
    void ShowTimedOut(int iType);
    void OpenResults();
    void ShowConnectFail();
    void PayReward(int32_t id);
    Shown& ShownOf(int iType) { return iType == 1 ? shownInter : shownReward; }

    std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // forwarders hold it weakly
    Shown shownInter, shownReward;
    std::vector<int32_t> lstRewardDue, lstRewardPaying;  // earned reward ids waiting for the frame tick
};
