// The sound effects (build scaffolding; see src/standin/README.md).
#pragma once
#include "platform/Component.h"
class SFX : public zuv::Component {
public:
    static SFX* instance;
    void Awake() override;
    ~SFX() override;
    void Sound_Die() {}
    void Sound_StarLine() {}
    void Sound_Click() {}
};
