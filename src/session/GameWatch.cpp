/*
 * Runs the run and music watchers once a frame while the trace is on, and drops the run's observer
 * when there is no ball.
 */
#include "session/GameWatch.h"

#include "gameplay/GAMEPLAY.h"
#include "platform/io/Trace.h"
#include "play/PlayerController.h"

using namespace zuv;

namespace session {

void GameWatch::AfterFrame() {
    if (!Trace::On()) return;
    if (PlayerController* ball = PlayerController::instance)
        WatchRun(*ball);
    else
        run.reset();
    music.AfterFrame();
}

void GameWatch::WatchRun(PlayerController& ball) {
    bool armed = RunObserver::Armed(ball);
    // Only the change to armed counts, so a long wait for the tap emits one "ready".
    if (armed && !wasArmed) {
        run = std::make_unique<RunObserver>();
        run->TraceScores();
        Trace::Emit("ready", {{"screen", "run"}});
    }
    wasArmed = armed;
    if (run && GAMEPLAY::instance) run->AfterFrame(ball, *GAMEPLAY::instance);
}

}  // namespace session
