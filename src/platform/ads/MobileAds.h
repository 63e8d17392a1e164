// The mobile-ads calls the game makes at start-up: the pause-while-covered option, the request
// configuration, initialisation, and the main-thread executor through which callbacks raised on
// the network's thread reach the game. Our backend is the in-process AdNetwork.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zuv {

enum class ChildDirectedTreatment : unsigned char { Unspecified, Yes, No };

struct RequestConfiguration {
    ChildDirectedTreatment tagForChildDirectedTreatment = ChildDirectedTreatment::Unspecified;
    std::vector<std::string> testDeviceIds;
};

struct InitializationStatus {
    std::string adapter = "in-process";
    bool ready = true;
};

class MobileAds {
public:
    // Whether the app pauses while a full-screen advertisement covers it. Phone SDKs apply it on
    // iOS only; here it is kept and reported, and the game runs on under the advertisement.
    static void SetiOSAppPauseOnBackground(bool pause);
    static bool iOSAppPauseOnBackground();
    static void SetRequestConfiguration(RequestConfiguration configuration);
    static const RequestConfiguration& requestConfiguration();
    // Starts the network; `done` is raised on the network's thread.
    static void Initialize(std::function<void(const InitializationStatus&)> done);
    // Any thread: runs `action` on the main thread in the frame loop's executor step.
    static void ExecuteOnMainThread(std::function<void()> action);
};

}  // namespace zuv
