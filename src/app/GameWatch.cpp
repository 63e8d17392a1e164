#include "app/GameWatch.h"

#include "audio/MUSIC.h"
#include "gameplay/GAMEPLAY.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/io/Trace.h"
#include "play/InfoNode.h"
#include "play/PlayerController.h"

using namespace zuv;

void GameWatch::AfterFrame() {
    if (!Trace::On()) return;
    if (PlayerController* ball = PlayerController::instance)
        WatchRun(*ball);
    else
        run.reset();
    WatchMusic();
}

void GameWatch::WatchRun(PlayerController& ball) {
    // Armed: the level is handed over and the ball waits for the first tap (not a resume).
    bool armed = ball.isStartGame && !ball.isRunGame && !ball.isContinues && ball.idNote == 0;
    if (armed && !wasArmed) {
        run = std::make_unique<scene::RunObserver>();
        Wire(*run);
        Trace::Emit("ready", {{"screen", "run"}});
    }
    wasArmed = armed;
    if (run && GAMEPLAY::instance) run->AfterFrame(ball, *GAMEPLAY::instance, false);
}

void GameWatch::Wire(scene::RunObserver& observer) {
    observer.onHandOver = [](const PlayerController& ball) {
        for (int i = 0; i < ball.numNode; ++i) {
            const Transform& t = *ball.lstNote[static_cast<size_t>(i)];
            const InfoNode& n = *ball.lstInfoNode[static_cast<size_t>(i)];
            Vector3 p = t.position();
            Trace::Emit("tile", {{"i", i}, {"x", p.x}, {"y", p.y}, {"moving", n.isMove},
                                 {"active", t.gameObject()->activeSelf()}, {"star", n.isPlusStar}});
        }
    };
    observer.onStart = [&observer] {
        Trace::Emit("start", {{"t", observer.startTime}, {"y", observer.startY}, {"speed", PlayerController::speedMove}});
    };
    observer.onLanding = [](const scene::Landing& l) {
        Trace::Emit("landing", {{"t", l.t}, {"i", l.i}, {"hit", l.hit}, {"dx", l.dx}, {"ball_y", l.ballY},
                                {"tile_y", l.tileY}});
    };
    observer.onScore = [](int v) { Trace::Emit("score", {{"value", v}}); };
    observer.onStar = [](int v) { Trace::Emit("star", {{"value", v}}); };
}

void GameWatch::WatchMusic() {
    AudioSource* source = MUSIC::instance ? MUSIC::instance->auSource.get() : nullptr;
    if (!source) {
        music = Music::Stopped;
        return;
    }
    Music now = source->IsPaused() ? Music::Paused : source->IsPlaying() ? Music::Playing : Music::Stopped;
    const std::shared_ptr<AudioClip>& clip = source->GetClip();
    std::string name = clip ? clip->Name() : "";
    if (now == music && (now != Music::Playing || name == clipName)) return;
    const char* action = now == Music::Paused    ? "pause"
                         : now == Music::Stopped ? "stop"
                         : music == Music::Paused ? "resume"
                                                  : "play";
    music = now;
    clipName = name;
    Trace::Emit("music", {{"action", action}, {"clip", name}});
}
