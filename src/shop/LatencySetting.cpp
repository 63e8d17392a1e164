/*
 * Carries the stored latency offset to the audio device, on waking and after each change.
 */
#include "shop/LatencySetting.h"

#include "platform/audio/AudioDevice.h"
#include "progress/DATA.h"

LatencySetting* LatencySetting::instance = nullptr;

void LatencySetting::Awake() {
    if (!instance) instance = this;
    Apply();
}

void LatencySetting::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void LatencySetting::Set(int ms) {
    if (!DATA::instance) return;
    DATA::instance->Set_Latency(ms);
    Apply();
}

void LatencySetting::Apply() {
    // The store holds milliseconds and the device takes seconds: 35 becomes 0.035.
    if (DATA::instance) zuv::AudioDevice::SetLatencyOffset(DATA::instance->Get_Latency() / 1000.0);
}
