#include "startup/OPENGAME.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "startup/LoadDataGame.h"

using namespace zuv;

void OPENGAME::Awake() {
    Engine::Get().settings.targetFrameRate = kFrameRate;
}

void OPENGAME::Start() {
    StartRoutine("LoadMainScene", LoadMainScene());
}

Routine OPENGAME::LoadMainScene() {
    // From the moment the splash was built, not from this first frame of it; the main scene's
    // timetable starts where the splash was due to end, however late this frame ends it.
    const double due = Time::time() - Time::timeSinceLevelLoad() + kSplashSeconds;
    co_await WaitSeconds{static_cast<float>(due - Time::time())};
    LoadDataGame::timetableStart = due;
    // Replaces the splash at the end of this frame.
    Engine::Get().LoadScene(kMainScene);
}
