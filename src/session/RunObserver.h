// Watches a run from outside and reports what a tester needs: the level handed over, each landing
// (time, tile, hit or miss, sideways distance, heights) and the start as the ball reports them to
// the trace, and score and star changes after every frame. It changes nothing.
#pragma once

#include <functional>
#include <vector>

class GAMEPLAY;
class PlayerController;

namespace session {

struct Landing {
    double t;  // game time of the frame in which the ball came down
    int i;     // tile index
    bool hit;
    float dx;  // tile x - ball x
    float ballY, tileY;
};

class RunObserver {
public:
    RunObserver();
    ~RunObserver();
    RunObserver(const RunObserver&) = delete;
    RunObserver& operator=(const RunObserver&) = delete;

    std::function<void(const PlayerController&)> onHandOver;  // the ball has the level's tiles
    std::function<void()> onStart;                            // the first tap started the run
    std::function<void(const Landing&)> onLanding;
    std::function<void(int)> onScore;
    std::function<void(int)> onStar;

    void AfterFrame(const PlayerController& ball, const GAMEPLAY& screen);
    // Writes each score and star change to the trace ("score", "star").
    void TraceScores();

    // The level is handed over and the ball waits for the first tap of a run (not the tap that
    // resumes one).
    static bool Armed(const PlayerController& ball);

    double startTime = -1;  // game time of the frame whose tap started the run
    float startY = 0;       // the ball's y at that moment

private:
    int listener = -1;
    bool handedOver = false;
    int lastScore = 0;
    int lastStar = 0;
};

}  // namespace session
