#include "ads/ADS.h"

#include "audio/SFX.h"
#include "gameplay/GAMEPLAY.h"
#include "menu/InfoLevel.h"
#include "menu/MENUGAME.h"
#include "platform/ads/AdNetwork.h"
#include "platform/io/Trace.h"
#include "shop/GAMEMANAGER.h"
#include "shop/InfoShop.h"

using namespace zuv;

ADS* ADS::instance = nullptr;

namespace {

constexpr int kInter = 1;
constexpr int kReward = 2;
constexpr const char* kPlaceholderDevice = "0123456789ABCDEF0123456789ABCDEF";

int TypeOf(AdFormat format) {
    return format == AdFormat::Interstitial ? kInter : kReward;
}

const char* FormatOf(int iType) {
    return iType == kInter ? "interstitial" : "rewarded";
}

void TraceAd(int iType, const char* event) {
    if (Trace::On()) Trace::Emit("ad", {{"format", FormatOf(iType)}, {"event", event}});
}

}  // namespace

// [SECTION] Lifecycle

ADS::ADS()
    : IDTest_AppID_Android(zuv::AdNetwork::kTestAppIdAndroid),
      IDTest_Inter_Android(zuv::AdNetwork::kTestInterstitialAndroid),
      IDTest_Reward_Android(zuv::AdNetwork::kTestRewardedAndroid),
      IDTest_AppID_Ios(zuv::AdNetwork::kTestAppIdIos),
      IDTest_Inter_Ios(zuv::AdNetwork::kTestInterstitialIos),
      IDTest_Reward_Ios(zuv::AdNetwork::kTestRewardedIos) {}

void ADS::Awake() {
    if (!instance) instance = this;
    // The scene's binding of the five lists to their handlers.
    OnAdLoadedEvent.push_back([this](int iType) { Event_RequestAd_Done(iType); });
    OnAdFailedToLoadEvent.push_back([this](int iType) { Event_RequestAd_Fail(iType); });
    OnUserEarnedRewardEvent.push_back([this](int iType) { Event_EarnAd(iType); });
    OnAdClosedEvent.push_back([this](int iType) { Event_CloseAd(iType); });
    OnAdFailedToShowEvent.push_back([this](int iType) { Event_ShowAd_Fail(iType); });
    lstRewardDue.reserve(8);
    lstRewardPaying.reserve(8);
}

ADS::~ADS() {
    if (instance == this) instance = nullptr;
    if (interstitialAd) interstitialAd->Destroy();
    if (rewardedAd) rewardedAd->Destroy();  // this one only so that nothing more reaches a dead manager
}

void ADS::Start() {
    MobileAds::SetiOSAppPauseOnBackground(true);
    RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = ChildDirectedTreatment::Unspecified;
    configuration.testDeviceIds = {"SIMULATOR", ID_TestDevice};
    MobileAds::SetRequestConfiguration(std::move(configuration));
    // Start-up loads both formats in bypass mode too.
    MobileAds::Initialize(
        [life = std::weak_ptr<bool>(alive), self = this](const InitializationStatus& status) {
            HandleInitCompleteAction(life, self, status);
        });
}

// On the network's thread: touches nothing of the manager, only queues the first loads.
void ADS::HandleInitCompleteAction(std::weak_ptr<bool> life, ADS* self,
                                   const InitializationStatus& initstatus) {
    (void)initstatus;
    MobileAds::ExecuteOnMainThread([life = std::move(life), self] {
        if (life.expired()) return;
        self->Request_Intertitials();
        self->Request_Reward();
    });
}

void ADS::Update() {
    if (isInterDone.exchange(false)) OpenResults();
    if (isRewardDone.exchange(false)) {
        lstRewardPaying.swap(lstRewardDue);  // a payout may ask for the next advertisement
        for (int32_t id : lstRewardPaying) PayReward(id);
        lstRewardPaying.clear();
    }
}

// [SECTION] Requests from the game

void ADS::ShowInter_EndGame() {
    if (isCode)
        isInterDone = true;
    else
        Show_Interstitial();
}

void ADS::ShowReward_DiamondMenu() {
    idReward = 1;
    Show_Reward();
}

void ADS::ShowReward_DiamondMenu_Not() {
    idReward = 2;
    Show_Reward();
}

void ADS::ShowReward_UnlockLevel(InfoLevel* infoLevel) {
    idReward = 3;
    LevelUnlock = infoLevel;
    Show_Reward();
}

void ADS::ShowReward_UnlockBall(InfoShop* infoShop) {
    idReward = 4;
    BallUnlock = infoShop;
    Show_Reward();
}

void ADS::ShowReward_Continues() {
    idReward = 5;
    Show_Reward();
}

void ADS::ShowReward_x2Diamond() {
    idReward = 6;
    Show_Reward();
}

void ADS::ShowReward_WinDiamond() {
    idReward = 7;
    Show_Reward();
}

// [SECTION] Loading

const std::string& ADS::getIDAds(const std::string& idtest, const std::string& idofc) const {
    return isIDTest ? idtest : idofc;
}

AdRequest ADS::CreateAdRequest() const {
    return AdRequest::Builder()
        .AddTestDevice("SIMULATOR")
        .AddTestDevice(kPlaceholderDevice)
        .AddKeyword(Keyword)
        .TagForChildDirectedTreatment(false)
        .AddExtra("color_bg", "9B30FF")
        .Build();
}

void ADS::Request_Intertitials() {
    iTypeAd = kInter;
    const std::string& unit = getIDAds(IDTest_Inter_Android, ID_Inter);
    if (interstitialAd) interstitialAd->Destroy();
    interstitialAd = InterstitialAd::Create(unit);
    Subscribe(*interstitialAd);
    TraceAd(kInter, "load");
    interstitialAd->LoadAd(CreateAdRequest());
}

void ADS::Request_Reward() {
    iTypeAd = kReward;
    const std::string& unit = getIDAds(IDTest_Reward_Android, ID_Reward);
    // The previous handle is dropped; its late events no longer match the current one.
    rewardedAd = RewardedAd::Create(unit);
    Subscribe(*rewardedAd);
    TraceAd(kReward, "load");
    rewardedAd->LoadAd(CreateAdRequest());
}

void ADS::Request(int iType) {
    if (iType == kInter)
        Request_Intertitials();
    else
        Request_Reward();
}

void ADS::StartLoadCycle(int iType) {
    bool& requesting = iType == kInter ? isRequesting_Inter : isRequesting_Reward;
    if (requesting) return;
    requesting = true;
    (iType == kInter ? countRequest_Inter : countRequest_Reward) = 0;
    Request(iType);
}

// [SECTION] Showing

void ADS::Show_Interstitial() {
    iTypeAd = kInter;
    if (shownInter.open) return;  // the one on the screen opens the results when it closes
    if (!interstitialAd || !interstitialAd->IsLoaded()) return ShowFail_Inter();
    shownInter = Shown{interstitialAd, true, false, 0};
    TraceAd(kInter, "show");
    Invoke("ShowTimedOut_Inter", timeOpenAd, [this] { ShowTimedOut(kInter); });
    interstitialAd->Show();
}

void ADS::Show_Reward() {
    iTypeAd = kReward;
    if (isCode) {
        lstRewardDue.push_back(idReward);
        isRewardDone = true;
        return;
    }
    if (!rewardedAd || !rewardedAd->IsLoaded()) return ShowFail_Reward();
    // The reward is the one asked for now, whatever is asked for while the advertisement runs.
    shownReward = Shown{rewardedAd, true, false, idReward};
    TraceAd(kReward, "show");
    Invoke("ShowTimedOut_Reward", timeOpenAd, [this] { ShowTimedOut(kReward); });
    rewardedAd->Show();
}

void ADS::ShowFail_Inter() {
    TraceAd(kInter, "show-failed");
    StartLoadCycle(kInter);
    OpenResults();
}

void ADS::ShowFail_Reward() {
    TraceAd(kReward, "show-failed");
    StartLoadCycle(kReward);
    ShowConnectFail();  // nothing is paid
}

// An advertisement that has not opened in time is given up: the network may be stuck, and the
// player must not wait on it (at the end of a run, the results panel would never open).
void ADS::ShowTimedOut(int iType) {
    Shown& shown = ShownOf(iType);
    if (!shown.open) return;
    shown.open = false;
    shown.earned = true;  // nothing is paid for an advertisement given up
    if (iType == kInter)
        ShowFail_Inter();
    else
        ShowFail_Reward();
}

// [SECTION] Events

void ADS::Subscribe(FullScreenAd& ad) {
    ad.onAdLoaded = Forwarder(ad, AdEvent::Loaded);
    ad.onAdFailedToLoad = [f = Forwarder(ad, AdEvent::FailedToLoad)](const AdError&) { f(); };
    ad.onAdOpening = Forwarder(ad, AdEvent::Opened);
    ad.onAdFailedToShow = [f = Forwarder(ad, AdEvent::FailedToShow)](const AdError&) { f(); };
    ad.onAdClosed = Forwarder(ad, AdEvent::Closed);
    if (ad.format() == AdFormat::Rewarded)
        static_cast<RewardedAd&>(ad).onUserEarnedReward =
            [f = Forwarder(ad, AdEvent::Earned)](const AdReward&) { f(); };
}

// Runs on the network's thread: drops the event's details and queues it, with the handle that
// raised it, to the main thread.
std::function<void()> ADS::Forwarder(FullScreenAd& ad, AdEvent event) {
    return [life = std::weak_ptr<bool>(alive), self = this,
            weakAd = std::weak_ptr<FullScreenAd>(ad.shared_from_this()), format = ad.format(), event] {
        MobileAds::ExecuteOnMainThread([life, self, weakAd, format, event] {
            if (!life.expired()) self->OnAdEvent(weakAd, format, event);
        });
    };
}

void ADS::OnAdEvent(const std::weak_ptr<FullScreenAd>& weakAd, AdFormat format, AdEvent event) {
    std::shared_ptr<FullScreenAd> ad = weakAd.lock();
    if (!ad) return;
    const int iType = TypeOf(format);
    const std::shared_ptr<FullScreenAd> current = iType == kInter
                                                      ? std::shared_ptr<FullScreenAd>(interstitialAd)
                                                      : std::shared_ptr<FullScreenAd>(rewardedAd);
    Shown& shown = ShownOf(iType);
    switch (event) {
        case AdEvent::Loaded:
        case AdEvent::FailedToLoad:
            if (ad != current) return;  // the late result of a handle that has been replaced
            TraceAd(iType, event == AdEvent::Loaded ? "loaded" : "failed");
            Fire(event == AdEvent::Loaded ? OnAdLoadedEvent : OnAdFailedToLoadEvent, iType);
            break;
        case AdEvent::Opened:
            if (ad != shown.ad || !shown.open) return;
            CancelInvoke(iType == kInter ? "ShowTimedOut_Inter" : "ShowTimedOut_Reward");
            TraceAd(iType, "opened");
            break;
        case AdEvent::FailedToShow:
            if (ad != shown.ad || !shown.open) return;
            shown.open = false;
            shown.earned = true;
            CancelInvoke(iType == kInter ? "ShowTimedOut_Inter" : "ShowTimedOut_Reward");
            Fire(OnAdFailedToShowEvent, iType);
            break;
        case AdEvent::Closed:
            if (ad != shown.ad || !shown.open) return;
            shown.open = false;
            CancelInvoke(iType == kInter ? "ShowTimedOut_Inter" : "ShowTimedOut_Reward");
            TraceAd(iType, "closed");
            Fire(OnAdClosedEvent, iType);
            break;
        case AdEvent::Earned:
            // Once per showing, also when it comes after the close.
            if (ad != shown.ad || shown.earned) return;
            shown.earned = true;
            TraceAd(iType, "earned");
            Fire(OnUserEarnedRewardEvent, iType);
            break;
    }
}

void ADS::Fire(const ListenerList& list, int iType) {
    for (const auto& listener : list)
        if (listener) listener(iType);
}

void ADS::Event_RequestAd_Done(int iType) {
    if (iType == kInter)
        isRequesting_Inter = false;
    else if (iType == kReward)
        isRequesting_Reward = false;
}

void ADS::Event_RequestAd_Fail(int iType) {
    if (iType != kInter && iType != kReward) return;
    int32_t& count = iType == kInter ? countRequest_Inter : countRequest_Reward;
    if (count < maxRequestAd) {
        ++count;
        Request(iType);
    } else {
        (iType == kInter ? isRequesting_Inter : isRequesting_Reward) = false;
    }
}

void ADS::Event_CloseAd(int iType) {
    if (iType != kInter && iType != kReward) return;
    if (iType == kInter) isInterDone = true;
    StartLoadCycle(iType);
}

void ADS::Event_EarnAd(int iType) {
    (void)iType;
    lstRewardDue.push_back(shownReward.idReward);
    isRewardDone = true;
}

void ADS::Event_ShowAd_Fail(int iType) {
    if (iType == kInter)
        ShowFail_Inter();
    else
        ShowFail_Reward();
}

// [SECTION] Game actions of the frame tick

// The results panel of the run that has just ended.
void ADS::OpenResults() {
    if (GAMEPLAY::instance) GAMEPLAY::instance->ShowEndGame();
}

// The connection-failure notice of the screen that asked: ids 1 to 4 come from the menus, 5 to 7
// from the gameplay screen.
void ADS::ShowConnectFail() {
    if (!GAMEMANAGER::instance) return;
    if (idReward < 5)
        GAMEMANAGER::instance->Auto_ConnectFail_Menu_Show();
    else
        GAMEMANAGER::instance->Auto_ConnectFail_Play_Show();
}

// Pays a reward to the screen that asked for it. `paid` is false for an id outside 1 to 7 or an
// entry that no longer exists.
void ADS::PayReward(int32_t id) {
    bool paid = false;
    switch (id) {
        case 1:
            paid = MENUGAME::instance != nullptr;
            if (paid) MENUGAME::instance->AdsDone_DiamondMenu();
            break;
        case 2:
            paid = MENUGAME::instance != nullptr;
            if (paid) MENUGAME::instance->AdsDone_DiamondMenu_Not();
            break;
        case 3:
            paid = static_cast<bool>(LevelUnlock);  // the entry may have gone with its menu
            if (paid) {
                if (SFX::instance) SFX::instance->Sound_Play();
                LevelUnlock->UnlockLevel();
            }
            break;
        case 4:
            paid = static_cast<bool>(BallUnlock);
            if (paid) BallUnlock->AdsDone_BallUnlock();
            break;
        case 5:
            paid = GAMEPLAY::instance != nullptr;
            if (paid) GAMEPLAY::instance->Ads_ContinuesDone();
            break;
        case 6:
            paid = GAMEPLAY::instance != nullptr;
            if (paid) GAMEPLAY::instance->AdsDone_x2Diamond();
            break;
        case 7:
            paid = GAMEPLAY::instance != nullptr;
            if (paid) GAMEPLAY::instance->RewardWin_Done();
            break;
        default:
            break;
    }
    if (Trace::On()) Trace::Emit("reward", {{"id", id}, {"paid", paid}});
}
