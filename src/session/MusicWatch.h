// Writes the music source's play, pause, resume and stop to the trace ("music") after each frame,
// with the clip heard. It reads the music player; it changes nothing.
#pragma once

#include <string>

namespace session {

class MusicWatch {
public:
    // A run without a song (a designer's map played silently) reports nothing; the game itself
    // reports its music whatever the clip's name.
    explicit MusicWatch(bool quietWithoutClip = false) : quietWithoutClip(quietWithoutClip) {}

    void AfterFrame();

private:
    enum class State { Stopped, Playing, Paused };

    bool quietWithoutClip;
    State state = State::Stopped;
    std::string clip;  // the clip last reported
};

}  // namespace session
