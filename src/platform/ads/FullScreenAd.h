// A full-screen advertisement of one ad unit, interstitial or rewarded: load it, ask whether it is
// loaded, show it once. Its events are raised on the ad network's own thread, as phone SDKs raise
// theirs: set the callbacks before LoadAd, and in them do no more than hand over to the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdRequest.h"
#include "platform/ads/AdTypes.h"

namespace zuv {

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    FullScreenAd(AdFormat format, std::string unitId);
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;
    std::function<void()> onAdOpening;  // the advertisement has taken the screen
    std::function<void(const AdError&)> onAdFailedToShow;
    std::function<void()> onAdClosed;

    // Main thread. The result arrives as onAdLoaded or onAdFailedToLoad.
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return loaded.load(); }
    // Main thread. Without a loaded advertisement it fails to show.
    void Show();
    // Main thread. No event is raised after it.
    void Destroy();

    AdFormat format() const { return adFormat; }
    const std::string& unitId() const { return unit; }
    bool isDestroyed() const { return destroyed.load(); }

private:
    friend class AdNetwork;
    AdFormat adFormat;
    std::string unit;
    std::atomic<bool> loaded{false};
    std::atomic<bool> destroyed{false};
};

class InterstitialAd : public FullScreenAd {
public:
    explicit InterstitialAd(std::string unitId) : FullScreenAd(AdFormat::Interstitial, std::move(unitId)) {}
    static std::shared_ptr<InterstitialAd> Create(std::string unitId) {
        return std::make_shared<InterstitialAd>(std::move(unitId));
    }
};

class RewardedAd : public FullScreenAd {
public:
    explicit RewardedAd(std::string unitId) : FullScreenAd(AdFormat::Rewarded, std::move(unitId)) {}
    static std::shared_ptr<RewardedAd> Create(std::string unitId) {
        return std::make_shared<RewardedAd>(std::move(unitId));
    }

    std::function<void(const AdReward&)> onUserEarnedReward;  // the viewer has watched long enough
};

}  // namespace zuv
