#include "startup/OPENGAME.h"

#include "platform/core/Engine.h"

using namespace zuv;

void OPENGAME::Awake() {
    Engine::Get().settings.targetFrameRate = kFrameRate;
}

void OPENGAME::Start() {
    StartRoutine("LoadMainScene", LoadMainScene());
}

Routine OPENGAME::LoadMainScene() {
    co_await WaitSeconds{kSplashSeconds};
    // Replaces the splash at the end of this frame.
    Engine::Get().LoadScene(kMainScene);
}
