// The in-process ad network behind the mobile-ads calls. It behaves like a real one: loads take
// time and may find no advertisement (seeded fill), a shown advertisement covers the whole game
// with its card for its running time, and every event is raised on the network's own thread.
//
// Its clock is the game's: the frame loop hands each frame's time over (Advance), so that a
// headless run on its fixed clock sees the same advertisements as one in a window. Advance wakes
// the network's thread for the events that have fallen due and waits, briefly, until they are
// raised, so that what they queue for the main thread runs in that same frame. A page has one
// thread: there Advance raises them itself.
#pragma once

#include <condition_variable>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "platform/ads/AdRequest.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/FullScreenAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/core/ObjectRef.h"

namespace zuv {

class GameObject;

class AdNetwork {
public:
    // The network's published test ids, which always name valid units.
    static constexpr const char* kTestAppIdAndroid = "pub-0000000000000000~1000000000";
    static constexpr const char* kTestInterstitialAndroid = "pub-0000000000000000/1000000001";
    static constexpr const char* kTestRewardedAndroid = "pub-0000000000000000/1000000002";
    static constexpr const char* kTestAppIdIos = "pub-0000000000000000~2000000000";
    static constexpr const char* kTestInterstitialIos = "pub-0000000000000000/2000000001";
    static constexpr const char* kTestRewardedIos = "pub-0000000000000000/2000000002";

    static AdNetwork& Get();
    ~AdNetwork();

    // Main thread. Takes effect for the loads and shows that follow; reseeds the fill draws.
    void Configure(const AdSettings& settings);
    const AdSettings& settings() const { return config; }
    // Drops every scheduled event and the advertisement on screen, and sets the clock to 0
    // (tests, between cases). The thread keeps running.
    void Reset();

    // Main thread, once per frame (the engine's advanceAds hook, installed by Initialize).
    void Advance(double seconds);
    // In lockstep (the default) Advance waits until the events due are raised. Off, they are
    // raised whenever the network's thread gets to them, as a phone's would (threaded tests).
    void SetLockstep(bool on);
    double now() const { return clockMain; }

    // The mobile-ads calls, main thread.
    void Initialize(std::function<void(const InitializationStatus&)> done);
    void Load(const std::shared_ptr<FullScreenAd>& ad, const AdRequest& request);
    void Show(const std::shared_ptr<FullScreenAd>& ad);
    void Destroy(FullScreenAd& ad);

    // The advertisement on the screen, read by its card.
    struct Showing {
        std::shared_ptr<FullScreenAd> ad;
        double start = 0;                                          // opened
        double end = 0;                                            // its running time is over
        double closeAt = std::numeric_limits<double>::infinity();  // closes; infinite until known
    };
    const Showing* showing() const { return onScreen.ad ? &onScreen : nullptr; }
    // The close button of the card (the Player viewer), or the card torn down with its scene.
    void CloseShowing();
    // The card's object is being destroyed (by the network, or with its scene).
    void CardDestroyed(GameObject* cardObject);

    // True when a unit id has the network's form: "pub-" digits, "/", digits.
    static bool IsUnitId(std::string_view id);

private:
    enum class Kind : unsigned char { Init, Loaded, FailedToLoad, Opened, FailedToShow, Earned, Closed };
    struct Due {
        Kind kind;
        std::shared_ptr<FullScreenAd> ad;
        AdError error;
        std::function<void(const InitializationStatus&)> init;
    };

    AdNetwork();
    void Schedule(double at, Due due);  // main thread
    void Raise(const Due& due);         // network thread, without the lock
    void ThreadMain();
    void RaiseDue(std::unique_lock<std::mutex>& lock);  // under the lock, let go while each is raised
    void EndShowing();        // main thread: takes the card down, gives the sound back
    bool NothingDue() const;  // under the lock
    double Draw01();

    AdSettings config;
    std::mt19937 rng;
    double clockMain = 0;  // main thread's copy of the clock
    Showing onScreen;      // main thread
    ObjectRef<GameObject> card;
    bool pausedSound = false;  // the audio was paused by the advertisement
    bool endingShow = false;   // inside EndShowing: the card's teardown must not close again

    // Shared with the network's thread, under `mutex`.
    std::mutex mutex;
    std::condition_variable wake;      // the thread: something fell due, or stop
    std::condition_variable caughtUp;  // Advance: the thread has raised what was due
    std::map<std::pair<double, uint64_t>, Due> schedule;
    uint64_t nextSeq = 0;
    double clock = 0;
    bool raising = false;  // the thread is raising a batch of events
    bool lockstep = true;
    bool stop = false;
    std::thread thread;  // not started in a page, which has one thread
#ifdef __EMSCRIPTEN__
    static constexpr bool kOwnThread = false;
#else
    static constexpr bool kOwnThread = true;
#endif
};

}  // namespace zuv
