#include "app/GameWatch.h"

#include "audio/MUSIC.h"
#include "gameplay/GAMEPLAY.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/io/Trace.h"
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
    if (run && GAMEPLAY::instance) run->AfterFrame(ball, *GAMEPLAY::instance);
}

// The ball and the spawner write the tiles, the start and the landings themselves.
void GameWatch::Wire(scene::RunObserver& observer) {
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
    // The run's song plays as a one-shot of the music source, so the source's own clip is not it.
    std::string name = source->SoundingClipName();
    if (name.empty()) name = source->GetClip() ? source->GetClip()->Name() : clipName;  // stopped: what was heard
    if (now == music && (now != Music::Playing || name == clipName)) return;
    const char* action = now == Music::Paused    ? "pause"
                         : now == Music::Stopped ? "stop"
                         : music == Music::Paused ? "resume"
                                                  : "play";
    music = now;
    clipName = name;
    Trace::Emit("music", {{"action", action}, {"clip", name}});
}
