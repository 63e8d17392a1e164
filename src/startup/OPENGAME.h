// The splash scene's one component: caps the frame rate for the rest of the app's life and, a
// moment after the splash shows, switches to the game's main scene.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class OPENGAME : public zuv::Component {
public:
    static constexpr const char* kMainScene = "Gameplay";
    static constexpr int kFrameRate = 60;
    static constexpr float kSplashSeconds = 0.2f;

    void Awake() override;
    void Start() override;

private:
    zuv::Routine LoadMainScene();
};
