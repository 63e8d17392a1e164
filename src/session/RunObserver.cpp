/*
 * Turns a run into callbacks from two sources: the start and landings come from trace events as
 * they are emitted, while the hand-over, score and stars are found by comparing state in
 * AfterFrame. Unset callbacks are skipped.
 */
#include "session/RunObserver.h"

#include <nlohmann/json.hpp>

#include "gameplay/GAMEPLAY.h"
#include "platform/io/Trace.h"
#include "play/PlayerController.h"

using namespace zuv;

namespace session {

RunObserver::RunObserver() {
    // The listener captures this object, so the destructor has to remove it.
    listener = Trace::AddListener([this](const Trace::Event& e) {
        const std::string& ev = e["ev"].get_ref<const std::string&>();
        if (ev == "start") {
            startTime = e["t"].get<double>();
            startY = e["y"].get<float>();
            if (onStart) onStart();
        } else if (ev == "landing" && onLanding) {
            onLanding({e["t"].get<double>(), e["i"].get<int>(), e["hit"].get<bool>(), e["dx"].get<float>(),
                       e["ball_y"].get<float>(), e["tile_y"].get<float>()});
        }
    });
}

RunObserver::~RunObserver() {
    Trace::RemoveListener(listener);
}

void RunObserver::AfterFrame(const PlayerController& ball, const GAMEPLAY& screen) {
    // Reported once per observer, and only when the first tile exists, so a handler can read it.
    if (!handedOver && ball.numNode > 0 && !ball.lstNote.empty() && ball.lstNote[0]) {
        handedOver = true;
        if (onHandOver) onHandOver(ball);
    }
    // The last value starts at 0, so a run that begins at 0 reports nothing until the score
    // changes.
    if (screen.iScore != lastScore) {
        lastScore = screen.iScore;
        if (onScore) onScore(lastScore);
    }
    if (screen.iStar != lastStar) {
        lastStar = screen.iStar;
        if (onStar) onStar(lastStar);
    }
}

// The ball and the spawner write the tiles, the start and the landings themselves.
void RunObserver::TraceScores() {
    // Replaces handlers set earlier on onScore and onStar.
    onScore = [](int v) { Trace::Emit("score", {{"value", v}}); };
    onStar = [](int v) { Trace::Emit("star", {{"value", v}}); };
}

bool RunObserver::Armed(const PlayerController& ball) {
    return ball.isStartGame && !ball.isRunGame && !ball.isContinues && ball.idNote == 0;
}

}  // namespace session
