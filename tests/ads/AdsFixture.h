// A headless scene holding the ad manager on the real in-process network (its own thread), with
// the trace heard and helpers to run frames until something has happened.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ads/ADS.h"
#include "platform/ads/AdNetwork.h"
#include "platform/app/Headless.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/io/Trace.h"

namespace zuv::test {

// Quick settings: loads answer in 0.1 s, advertisements run 0.5 s.
inline AdSettings QuickAds() {
    AdSettings s;
    s.latency = 0.1;
    s.show = 0.5;
    return s;
}

struct AdsFixture : testing::Test {
    ADS* ads = nullptr;
    std::vector<Trace::Event> events;
    int listener = 0;
    bool lockstep = true;

    void SetUp() override {
        Headless::Install();
        AdNetwork::Get().Reset();
        events.clear();
        listener = Trace::AddListener([this](const Trace::Event& e) { events.push_back(e); });
    }
    void TearDown() override {
        Trace::RemoveListener(listener);
        Engine::Get().Reset();
        AdNetwork::Get().Reset();
    }

    // The manager on its object, started with the given network settings; the start-up loads are
    // under way when this returns.
    ADS* Start(const AdSettings& settings, std::function<void(ADS&)> scene = nullptr) {
        AdNetwork::Get().Configure(settings);
        AdNetwork::Get().SetLockstep(lockstep);
        Engine::Get().BeginBuild();
        GameObject* object = GameObject::Create("ADS_OBJ");
        ads = object->AddComponent<ADS>();
        ads->ID_AppID = settings.appId;
        ads->ID_Inter = settings.interstitialUnit;
        ads->ID_Reward = settings.rewardedUnit;
        ads->ID_TestDevice = settings.testDevice;
        if (scene) scene(*ads);
        Engine::Get().EndBuild(object);
        return ads;
    }

    // Frames until `done` holds; bounded by game time and by real time. Off lockstep the network's
    // thread is given a moment every frame.
    bool RunUntil(const std::function<bool()>& done, double maxGameSeconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const double end = Engine::Get().time() + maxGameSeconds;
        while (!done()) {
            if (Engine::Get().time() > end || std::chrono::steady_clock::now() > deadline) return false;
            Headless::Frame();
            if (!lockstep) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    void RunSeconds(double seconds) {
        RunUntil([] { return false; }, seconds);
    }

    int Count(const std::string& ev, const std::string& format = "", const std::string& event = "") const {
        int n = 0;
        for (const auto& e : events) {
            if (e.value("ev", "") != ev) continue;
            if (!format.empty() && e.value("format", "") != format) continue;
            if (!event.empty() && e.value("event", "") != event) continue;
            ++n;
        }
        return n;
    }
    // Reward ids in the order they were paid.
    std::vector<int> Rewards() const {
        std::vector<int> ids;
        for (const auto& e : events)
            if (e.value("ev", "") == "reward") ids.push_back(e.value("id", 0));
        return ids;
    }
    // True once both start-up loads have an answer.
    bool Settled() const {
        return !ads->isRequesting_Inter && !ads->isRequesting_Reward && ads->interstitialAd && ads->rewardedAd &&
               Count("ad", "interstitial", "loaded") + Count("ad", "interstitial", "failed") > 0 &&
               Count("ad", "rewarded", "loaded") + Count("ad", "rewarded", "failed") > 0;
    }
};

}  // namespace zuv::test
