// Watches the whole game from outside after every frame and writes what a tester needs to the
// trace: each run's score and star changes, the ball waiting for its first tap ("ready" "run"),
// and the music source playing, pausing, resuming and stopping, with the clip's name. It reads the
// game; it changes nothing.
#pragma once

#include <memory>

#include "session/MusicWatch.h"
#include "session/RunObserver.h"

class PlayerController;

namespace session {

class GameWatch {
public:
    void AfterFrame();

private:
    void WatchRun(PlayerController& ball);

    std::unique_ptr<RunObserver> run;  // the run under way; a new one for each first tap awaited
    bool wasArmed = false;
    MusicWatch music;
};

}  // namespace session
