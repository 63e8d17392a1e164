// The managers a run talks to besides the play world: the progress store, the music player with
// its source, and the sound effects with their source and clips, as the game's scene sets them up.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/GameObject.h"

class SFX;

namespace scene {

// Opens the audio device (headless: in step with game time) and builds the managers, woken.
zuv::GameObject* BuildRunManagers(bool headlessAudio);

// The effects' clips from the build's content ("sfx/<name>.ogg"); a missing one stays silent.
// Takes what PreloadEffects decoded (waiting for it if need be), else decodes them now.
void LoadEffects(SFX& sfx);

// Starts decoding the effects on a worker thread, for the next LoadEffects: the splash calls it,
// so that the frame the main scene is built in does not decode them.
void PreloadEffects();

// The packaged or generated song of a level ("songs/song_N.ogg"), streamed; empty with a log line
// when it cannot be read.
std::shared_ptr<zuv::AudioClip> LoadSong(const std::string& relativePath);

}  // namespace scene
