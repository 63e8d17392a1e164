// The one audio device of the process: the sound card through SDL, or a headless device that mixes
// in step with game time (tests, servers, CI). Both run the same mixer.
#pragma once

#include "platform/audio/AudioMixer.h"

namespace zuv {

class AudioDevice {
public:
    // headless = false tries the sound card (float stereo at its own rate, small buffer); when none
    // can be opened it says so once in the log and runs headless, silent, instead of failing.
    static void Open(bool headless);
    static void Close();
    static bool IsOpen();
    static bool IsHeadless();

    // Headless only: mixes exactly the frames that `seconds` more of game time cover (the frame loop
    // calls it once per frame). Does nothing on the sound card, which keeps its own time.
    static void Advance(double seconds);

    // The app going to the background and back: the whole output stops and resumes where it was.
    static void SetPaused(bool paused);
    static bool IsPaused();

    static int Frequency();
    // The mixer every AudioSource plays through unless told otherwise.
    static AudioMixer& Mixer();
};

}  // namespace zuv
