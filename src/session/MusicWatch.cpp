#include "session/MusicWatch.h"

#include "audio/MUSIC.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Trace.h"

using namespace zuv;

namespace session {

void MusicWatch::AfterFrame() {
    AudioSource* source = MUSIC::instance ? MUSIC::instance->auSource.get() : nullptr;
    if (!source) {
        state = State::Stopped;
        return;
    }
    State now = source->IsPaused() ? State::Paused : source->IsPlaying() ? State::Playing : State::Stopped;
    // The run's song plays as a one-shot of the music source, so the source's own clip is not it.
    std::string name = source->SoundingClipName();
    if (name.empty()) name = source->GetClip() ? source->GetClip()->Name() : clip;  // stopped: what was heard
    if (quietWithoutClip && name.empty()) return;
    if (now == state && (now != State::Playing || name == clip)) return;
    const char* action = now == State::Paused     ? "pause"
                         : now == State::Stopped  ? "stop"
                         : state == State::Paused ? "resume"
                                                  : "play";
    state = now;
    clip = name;
    Trace::Emit("music", {{"action", action}, {"clip", name}});
}

}  // namespace session
