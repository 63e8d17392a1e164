// The song as the player hears it, read from the sound card's own clock. The device stamps each
// callback with the frames it had consumed before it and the system time (AudioDevice::Stamps); a
// delay-locked loop smooths those stamps into a line from system time to device frames, which
// runs at the card's crystal rate, not the system's. The frames reach the speakers `latency`
// seconds after their callback (the device's buffers plus the player's calibrated offset). Once a
// frame, the song's own position is anchored to the mixer's frame count; between callbacks the
// reading is interpolated, so it advances smoothly every frame.
//
// Pure: tests and the simulation bench feed it stamps and positions from a fake device.
#pragma once

#include <cstdint>

#include "platform/core/TimeLock.h"

namespace zuv {

class SongClock {
public:
    explicit SongClock(int frequency = 48000);

    void SetFrequency(int frequency);
    // Seconds from a callback to the speakers: the device's estimate plus the player's offset.
    void SetLatency(double seconds) { latency = seconds; }
    double Latency() const { return latency; }

    // A device callback at system time `seconds`, with `frames` consumed before it.
    void OnStamp(int64_t frames, double seconds);
    // Once a frame: the song's state. `position` is where the mixer goes on in the song (seconds)
    // and `mixedFrames` the device frames mixed so far; both read at the same moment.
    void Observe(bool following, bool paused, double position, int64_t mixedFrames);
    // The reading at system time `now` (seconds, the stamps' clock).
    SongReading Read(double now) const;

    // Device frame reaching the speakers at `now`, on the smoothed line (fractional).
    double HeardFrame(double now) const;
    bool HasStamps() const { return stamped; }
    double FramesPerSecond() const { return 1.0 / secondsPerFrame; }  // the card's rate, measured
    void Reset();  // forgets the stamps (the device was closed or reopened)

private:
    int frequency;
    double latency = 0.0;
    // The delay-locked loop: device frame `lineFrame` was handed over at system time `lineTime`.
    bool stamped = false;
    int stampCount = 0;
    int64_t lineFrame = 0;
    double lineTime = 0;
    double secondsPerFrame = 1.0 / 48000;
    // The song, anchored to the device frames.
    bool following = false;
    bool wasPaused = false;
    double pausedPos = 0;
    double startPos = 0;
    double anchorPos = 0;
    int64_t anchorFrame = 0;
};

}  // namespace zuv
