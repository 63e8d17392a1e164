/*
 * Compares the ball and the screen with the values kept from the previous call and turns the
 * differences into callbacks. Nothing is reported before the hand-over, which needs a first tile
 * that exists.
 */
#include "scene/RunObserver.h"

#include "gameplay/GAMEPLAY.h"
#include "platform/core/Time.h"
#include "play/PlayerController.h"

using namespace zuv;

namespace scene {

void RunObserver::AfterFrame(const PlayerController& ball, const GAMEPLAY& screen, bool wonThisFrame) {
    if (!handedOver && ball.numNode > 0 && !ball.lstNote.empty() && ball.lstNote[0]) {
        handedOver = true;
        lastIdNote = ball.idNote;
        if (onHandOver) onHandOver(ball);
    }
    if (!handedOver) return;
    // A negative startTime means not started yet, so a run that resumes later does not fire
    // onStart again.
    if (ball.isRunGame && !wasRunning && startTime < 0) {
        startTime = Time::time();
        startY = ball.transform().position().y;
        if (onStart) onStart();
    }
    // Indices outside the level and tiles that are gone are skipped.
    auto report = [&](int i, bool hit) {
        if (!onLanding || i < 0 || i >= ball.numNode || !ball.lstNote[static_cast<size_t>(i)]) return;
        const Transform& tile = *ball.lstNote[static_cast<size_t>(i)];
        Vector3 b = ball.transform().position();
        onLanding({Time::time(), i, hit, tile.position().x - b.x, b.y, tile.position().y});
    };
    // Hits move the ball on to the next tile; a miss stops the run on the same one.
    for (int i = lastIdNote; i < ball.idNote; ++i) report(i, true);
    // A win also stops the run, so wonThisFrame keeps it from counting as a miss.
    bool missed = wasRunning && !ball.isRunGame && ball.idNote == lastIdNote && !wonThisFrame;
    if (missed) report(ball.idNote, false);
    // Updated only after the comparisons above, which need the old values.
    wasRunning = ball.isRunGame;
    lastIdNote = ball.idNote;
    if (screen.iScore != lastScore) {
        lastScore = screen.iScore;
        if (onScore) onScore(lastScore);
    }
    if (screen.iStar != lastStar) {
        lastStar = screen.iStar;
        if (onStar) onStar(lastStar);
    }
}

}  // namespace scene
