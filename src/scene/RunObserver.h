// Watches a run from outside after every frame and reports what a tester needs: the level handed
// over, each landing (time, tile, hit or miss, sideways distance, heights), score and star changes.
// It reads the ball and the screen; it changes nothing.
#pragma once

#include <functional>
#include <vector>

class GAMEPLAY;
class PlayerController;

namespace scene {

struct Landing {
    double t;       // game time of the frame on which the landing was seen
    int i;          // tile index
    bool hit;
    float dx;       // tile x - ball x
    float ballY, tileY;
};

class RunObserver {
public:
    std::function<void(const PlayerController&)> onHandOver;  // the ball has the level's tiles
    std::function<void()> onStart;                           // the first tap started the run
    std::function<void(const Landing&)> onLanding;
    std::function<void(int)> onScore;
    std::function<void(int)> onStar;

    void AfterFrame(const PlayerController& ball, const GAMEPLAY& screen, bool wonThisFrame);

    double startTime = -1;  // game time of the frame whose tap started the run
    float startY = 0;       // the ball's y at that moment

private:
    bool handedOver = false;
    bool wasRunning = false;
    int lastIdNote = 0;
    int lastScore = 0;
    int lastStar = 0;
};

}  // namespace scene
