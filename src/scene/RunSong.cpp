/*
 * Gives the music source only while the ball runs and the music player exists, otherwise null.
 */
#include "scene/RunSong.h"

#include "audio/MUSIC.h"
#include "play/PlayerController.h"

namespace scene {

const zuv::AudioSource* RunSong::Source() {
    PlayerController* ball = PlayerController::instance;
    if (!ball || !ball->isRunGame || !MUSIC::instance) return nullptr;
    return MUSIC::instance->auSource.get();
}

}  // namespace scene
