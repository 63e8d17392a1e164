/*
 * Stores the start-up options in file-level variables and forwards the rest: initialisation to the
 * AdNetwork, actions to the MainThread queue. Setting an option only records it.
 */
#include "platform/ads/MobileAds.h"

#include "platform/ads/AdNetwork.h"
#include "platform/core/MainThread.h"

namespace zuv {
namespace {

// Main thread only, like every call that sets them.
bool pauseOnBackground = false;
RequestConfiguration configuration;

}  // namespace

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
    pauseOnBackground = pause;
}

bool MobileAds::iOSAppPauseOnBackground() {
    return pauseOnBackground;
}

void MobileAds::SetRequestConfiguration(RequestConfiguration value) {
    configuration = std::move(value);
}

// Refers to the stored configuration itself, so a later SetRequestConfiguration changes what the
// caller sees.
const RequestConfiguration& MobileAds::requestConfiguration() {
    return configuration;
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> done) {
    AdNetwork::Get().Initialize(std::move(done));
}

void MobileAds::ExecuteOnMainThread(std::function<void()> action) {
    MainThread::Post(std::move(action));
}

}  // namespace zuv
