/*
 * Simulates an advertisement network inside the program. Load and Show decide an outcome from the
 * settings and put events into a schedule ordered by time; Advance moves the clock, and the events
 * that are due reach the advertisement's callbacks through RaiseDue and Raise, on the network's
 * own thread where there is one. The mutex guards the schedule, its clock and the thread's flags,
 * while clockMain, onScreen and card are used without it, by the calls the game makes. Initialize
 * comes first, since it hooks Advance into the engine.
 */
#include "platform/ads/AdNetwork.h"

#include <chrono>
#include <string_view>

#include "platform/ads/AdScreen.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace zuv {
namespace {

// Advance waits at most this long for the network's thread; the events are raised all the same.
constexpr auto kLockstepWait = std::chrono::milliseconds(200);

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// [SECTION] Lifetime and clock

AdNetwork& AdNetwork::Get() {
    // A function-local static: made after the main-thread queue it posts to and destroyed before
    // it, so the thread is joined while everything it touches still exists.
    static AdNetwork network;
    return network;
}

AdNetwork::AdNetwork() : rng(config.seed) {
    // A page has one thread: there the events are raised by Advance, on the game's clock.
    if (kOwnThread) thread = std::thread([this] { ThreadMain(); });
}

AdNetwork::~AdNetwork() {
    {
        // Set under the mutex, so the thread cannot miss it between testing its wait condition and
        // falling asleep.
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_all();
    caughtUp.notify_all();
    if (thread.joinable()) thread.join();
}

void AdNetwork::Configure(const AdSettings& settings) {
    config = settings;
    // Reseeding makes the same settings give the same run of filled and unfilled loads.
    rng.seed(config.seed);
}

void AdNetwork::SetLockstep(bool on) {
    std::lock_guard lock(mutex);
    lockstep = on;
}

void AdNetwork::Reset() {
    {
        std::lock_guard lock(mutex);
        schedule.clear();
        clock = 0;
        lockstep = true;
    }
    EndShowing();
    clockMain = 0;
    Configure(AdSettings{});
}

// The caller holds the mutex. Keys sort by time first, so looking at the first entry is enough; an
// event timed exactly at the clock counts as due.
bool AdNetwork::NothingDue() const {
    return schedule.empty() || schedule.begin()->first.first > clock;
}

void AdNetwork::Advance(double seconds) {
    // A negative step counts as 0, so the clock does not run backwards here.
    clockMain += seconds > 0 ? seconds : 0;
    {
        std::unique_lock lock(mutex);
        clock = clockMain;
        if (!kOwnThread) {
            RaiseDue(lock);
        } else if (!NothingDue()) {
            wake.notify_one();
            // An empty schedule is not proof that the work is done: RaiseDue takes an event out
            // before its callback runs, so raising must be false as well.
            if (lockstep)
                caughtUp.wait_for(lock, kLockstepWait, [this] { return stop || (!raising && NothingDue()); });
        }
    }
    if (!onScreen.ad) return;
    if (clockMain >= onScreen.closeAt) {
        EndShowing();
    } else if (pausedSound && !AudioDevice::IsPaused()) {
        AudioDevice::SetPaused(true);  // the window came back from the background under the advertisement
    }
}

void AdNetwork::Schedule(double at, Due due) {
    std::lock_guard lock(mutex);
    // The sequence number keeps events of equal time in the order they were scheduled, which Show
    // relies on for a reward and a closing that both fall at the end.
    schedule.emplace(std::make_pair(at, nextSeq++), std::move(due));
    // In lockstep even an event that is already due waits for the next Advance.
    if (kOwnThread && !lockstep && at <= clock) wake.notify_one();
}

// [SECTION] The network's thread

void AdNetwork::ThreadMain() {
    std::unique_lock lock(mutex);
    while (true) {
        wake.wait(lock, [this] { return stop || !NothingDue(); });
        if (stop) return;
        RaiseDue(lock);
        caughtUp.notify_all();
    }
}

// Entered and left with the lock held. It is released around Raise because a callback may call
// Load or Destroy, which take the same mutex. The event is moved out and erased beforehand, and
// the loop looks up the first entry afresh, since the schedule can change meanwhile.
void AdNetwork::RaiseDue(std::unique_lock<std::mutex>& lock) {
    raising = true;
    while (!NothingDue()) {
        Due due = std::move(schedule.begin()->second);
        schedule.erase(schedule.begin());
        lock.unlock();
        Raise(due);
        lock.lock();
    }
    raising = false;
}

void AdNetwork::Raise(const Due& due) {
    // An Init event carries no advertisement, so it must be dealt with before due.ad is
    // dereferenced.
    if (due.kind == Kind::Init) {
        if (due.init) due.init(InitializationStatus{});
        return;
    }
    FullScreenAd& ad = *due.ad;
    // Destroy clears the schedule but cannot reach an event RaiseDue has already taken out; that
    // one is dropped here.
    if (ad.destroyed.load()) return;
    switch (due.kind) {
        case Kind::Loaded:
            // Set before the callback, so that a handler may show the advertisement straight away.
            ad.loaded.store(true);
            if (ad.onAdLoaded) ad.onAdLoaded();
            break;
        case Kind::FailedToLoad:
            if (ad.onAdFailedToLoad) ad.onAdFailedToLoad(due.error);
            break;
        case Kind::Opened:
            if (ad.onAdOpening) ad.onAdOpening();
            break;
        case Kind::FailedToShow:
            if (ad.onAdFailedToShow) ad.onAdFailedToShow(due.error);
            break;
        case Kind::Earned: {
            // The cast holds because Show schedules Earned for the Rewarded format only.
            auto& rewarded = static_cast<RewardedAd&>(ad);
            if (rewarded.onUserEarnedReward) rewarded.onUserEarnedReward(AdReward{});
            break;
        }
        case Kind::Closed:
            if (ad.onAdClosed) ad.onAdClosed();
            break;
        case Kind::Init:
            break;
    }
}

// [SECTION] Mobile-ads calls

bool AdNetwork::IsUnitId(std::string_view id) {
    constexpr std::string_view kPrefix = "pub-";
    size_t slash = id.find('/');
    if (id.substr(0, kPrefix.size()) != kPrefix || slash == std::string_view::npos) return false;
    // For "pub-123/456" the slash is at 7, so "123" and "456" are tested. The prefix has no slash,
    // so slash is at least 4 here and the subtraction cannot wrap. A second slash fails the digit
    // test.
    return AllDigits(id.substr(kPrefix.size(), slash - kPrefix.size())) && AllDigits(id.substr(slash + 1));
}

double AdNetwork::Draw01() {
    // The largest result is 16777215 / 16777216, just under 1, so a fill of 1 accepts every draw
    // and a fill of 0 none.
    return static_cast<double>(rng() >> 8) / 16777216.0;  // 24 bits: the same on every platform
}

void AdNetwork::Initialize(std::function<void(const InitializationStatus&)> done) {
    Engine::Get().advanceAds = [](double seconds) { AdNetwork::Get().Advance(seconds); };
    Due due{Kind::Init, nullptr, {}, std::move(done)};
    // Scheduled instead of called, so done does not run inside Initialize.
    Schedule(clockMain, std::move(due));
}

void AdNetwork::Load(const std::shared_ptr<FullScreenAd>& ad, const AdRequest& request) {
    (void)request;  // targeting changes nothing in our own network
    if (ad->destroyed.load()) return;
    ad->loaded.store(false);
    double at = clockMain + config.latency;
    // A malformed id fails before Draw01 is reached and so does not shift the random sequence for
    // later loads.
    if (!IsUnitId(ad->unitId())) {
        Schedule(
            at, {Kind::FailedToLoad, ad, {AdError::kInvalidRequest, "no such ad unit: " + ad->unitId()}, {}});
    } else if (Draw01() < config.fill) {
        Schedule(at, {Kind::Loaded, ad, {}, {}});
    } else {
        Schedule(at, {Kind::FailedToLoad, ad, {AdError::kNoFill, "no advertisement to show"}, {}});
    }
}

void AdNetwork::Show(const std::shared_ptr<FullScreenAd>& ad) {
    if (ad->destroyed.load()) return;
    auto fail = [&](int code, std::string message) {
        Schedule(clockMain, {Kind::FailedToShow, ad, {code, std::move(message)}, {}});
    };
    // Reads and clears the flag in one step: one load pays for one attempt, even if a check below
    // then refuses it.
    if (!ad->loaded.exchange(false)) return fail(AdError::kNotReady, "the advertisement is not loaded");
    if (onScreen.ad) return fail(AdError::kShowFailed, "another advertisement is on the screen");
    if (config.failToShow) return fail(AdError::kShowFailed, "the advertisement could not take the screen");
    if (config.hang) return;  // taken, and never heard of again

    const bool rewarded = ad->format() == AdFormat::Rewarded;
    onScreen = Showing{ad, clockMain, clockMain + config.show};
    Schedule(clockMain, {Kind::Opened, ad, {}, {}});
    switch (config.viewer) {
        case AdViewer::Watch:
            // Both events fall at the end of the showing, and config.order decides which goes
            // first. A rewarded advertisement whose order lacks Closed stays up until something
            // else closes it.
            for (AdEndEvent event : config.order) {
                if (event == AdEndEvent::Earned && rewarded)
                    Schedule(onScreen.end, {Kind::Earned, ad, {}, {}});
                if (event != AdEndEvent::Closed) continue;
                Schedule(onScreen.end, {Kind::Closed, ad, {}, {}});
                onScreen.closeAt = std::min(onScreen.closeAt, onScreen.end);
            }
            if (!rewarded && onScreen.closeAt > onScreen.end) {  // an interstitial closes when watched
                Schedule(onScreen.end, {Kind::Closed, ad, {}, {}});
                onScreen.closeAt = onScreen.end;
            }
            break;
        case AdViewer::CloseEarly:
            // With a show time of 30 the closing falls at 15, and no Earned is scheduled.
            onScreen.closeAt = clockMain + config.show / 2;
            Schedule(onScreen.closeAt, {Kind::Closed, ad, {}, {}});
            break;
        case AdViewer::Player:
            if (rewarded) Schedule(onScreen.end, {Kind::Earned, ad, {}, {}});
            break;
    }
    card = AdScreen::Open(ad->format());
    // A device that is already paused is left alone, so EndShowing will not resume sound that was
    // paused for another reason.
    if (AudioDevice::IsOpen() && !AudioDevice::IsPaused()) {
        AudioDevice::SetPaused(true);  // the advertisement has the sound; the game's waits
        pausedSound = true;
    }
}

// Raises no Closed event. The caller must hold its own reference throughout, as the schedule and
// onScreen may give up theirs here.
void AdNetwork::Destroy(FullScreenAd& ad) {
    ad.destroyed.store(true);
    ad.loaded.store(false);
    {
        std::lock_guard lock(mutex);
        for (auto it = schedule.begin(); it != schedule.end();)
            it = it->second.ad.get() == &ad ? schedule.erase(it) : std::next(it);
    }
    if (onScreen.ad.get() == &ad) EndShowing();
}

// [SECTION] The advertisement on the screen

void AdNetwork::CloseShowing() {
    if (!onScreen.ad || onScreen.closeAt <= clockMain) return;
    // Only marks the closing as due; the next Advance ends the showing. A second call before then
    // finds closeAt equal to clockMain and returns.
    onScreen.closeAt = clockMain;
    Schedule(clockMain, {Kind::Closed, onScreen.ad, {}, {}});
}

void AdNetwork::CardDestroyed(GameObject* cardObject) {
    // endingShow filters out the report caused by EndShowing destroying the card itself, which
    // would otherwise re-enter it.
    if (endingShow || !onScreen.ad || card.get() != cardObject) return;
    card = nullptr;
    if (onScreen.closeAt > clockMain) Schedule(clockMain, {Kind::Closed, onScreen.ad, {}, {}});
    EndShowing();
}

void AdNetwork::EndShowing() {
    endingShow = true;
    onScreen = Showing{};
    if (GameObject* object = card.get()) GameObject::Destroy(object);
    card = nullptr;
    // Resumes the sound only if Show or Advance paused it for this showing.
    if (pausedSound) AudioDevice::SetPaused(false);
    pausedSound = false;
    endingShow = false;
}

}  // namespace zuv
