// The one audio device of the process: the sound card through SDL, or a headless device that mixes
// in step with game time (tests, servers, CI). Both run the same mixer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace zuv {

// One callback of the sound card: the frames it had consumed before it, at system time `seconds`.
struct DeviceStamp {
    int64_t frames = 0;
    double seconds = 0;
};

class AudioDevice {
public:
    // headless = false tries the sound card (float stereo at the clips' rate where it takes that,
    // else at its own, small buffer); when none
    // can be opened it says so once in the log and runs headless, silent, instead of failing.
    static void Open(bool headless);
    static void Close();
    static bool IsOpen();
    static bool IsHeadless();

    // Headless (or not open): mixes exactly the frames that `seconds` more of game time cover (the
    // frame loop calls it once per frame). Does nothing on the sound card, which keeps its own time.
    static void Advance(double seconds);
    // Headless: every frame Advance mixes is appended to `samples` (interleaved stereo) until
    // Record(nullptr). What the player would hear, limiter and holds included; for tests.
    static void Record(std::vector<float>* samples);

    // The app going to the background and back, an advertisement over the game: the mixer holds
    // the whole sound (a ramp down, every source standing still) and resumes where it was.
    static void SetPaused(bool paused);
    static bool IsPaused();

    static int Frequency();

    // The song clock's inputs. Stamps: the callbacks after number `after` (0: from the first),
    // oldest first, at most `max` of them (the newest when more came), into `out`; returns the
    // number of the newest callback and sets `count`. Lock-free; main thread.
    static uint64_t Stamps(uint64_t after, DeviceStamp* out, int max, int* count);
    static double Now();  // the stamps' clock: steady seconds
    // Seconds from a callback to the speakers, as far as the device tells: its buffers.
    static double OutputLatency();
    // What the player's calibration adds to it (seconds; may be negative). Any thread.
    static void SetLatencyOffset(double seconds);
    static double LatencyOffset();
    // The mixer every AudioSource plays through unless told otherwise.
    static AudioMixer& Mixer();
};

}  // namespace zuv
