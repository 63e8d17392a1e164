// The player's latency offset, as the sound device uses it: the offset kept in the progress store
// is applied when the store wakes, and again each time a new one is set. It sits on the store's
// object, after the store, so that it wakes right after it.
#pragma once

#include "platform/core/Component.h"

class LatencySetting : public zuv::Component {
public:
    static LatencySetting* instance;

    void Awake() override;
    void OnDestroy() override;

    // Stores the offset (kept within what calibration can propose) and applies it.
    void Set(int ms);

private:
    static void Apply();
};
