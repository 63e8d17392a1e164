// Watches the whole game from outside after every frame and writes what a tester needs to the
// trace: each run's score and star changes, the ball waiting for its first tap ("ready" "run"),
// and the music source playing, pausing, resuming and stopping, with the clip's name. It reads the
// game; it changes nothing.
#pragma once

#include <memory>
#include <string>

#include "scene/RunObserver.h"

class PlayerController;

class GameWatch {
public:
    void AfterFrame();

private:
    void WatchRun(PlayerController& ball);
    void WatchMusic();
    void Wire(scene::RunObserver& observer);

    std::unique_ptr<scene::RunObserver> run;  // the run under way; a new one for each first tap awaited
    bool wasArmed = false;
    enum class Music { Stopped, Playing, Paused } music = Music::Stopped;
    std::string clipName;
};
