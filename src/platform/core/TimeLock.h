// Keeps game time on the song the player hears, during a run in a window: each frame's step is
// the real time since the last frame plus a small, bounded correction towards the song (a
// phase-locked loop), so physics, tweens and landings stay deterministic and nothing visibly jumps.
// Only a stall (a frame longer than snapAfter, or the song more than snapAfter away) snaps game
// time to the song, in steps of at most maxStep; it never goes backward: when the song is behind,
// time holds until it has caught up. Outside a run (no song followed) the step is the real time.
//
//   TimeLock lock;
//   engine.Frame(lock.Step(clock.Tick(60), engine.time(), songClock.Read(now)));
#pragma once

namespace zuv {

// What the song clock says at the start of a frame.
struct SongReading {
    bool following = false;  // a run's song is playing: game time follows it
    double heard = 0;        // song seconds reaching the player's ears now
    double startPos = 0;     // song seconds the playback was last (re)started from
    double mixed = 0;        // song seconds the mixer will mix next
};

class TimeLock {
public:
    struct Settings {
        double gain = 0.1;         // share of the distance corrected per frame
        double rateGain = 0.0005;  // share of the distance that moves the rate estimate per frame
        double slew = 0.1;         // largest correction, as a share of the frame's real time
        double snapAfter = 0.1;    // seconds: a stall or distance beyond this snaps
        double maxStep = 0.25;     // the engine's largest frame step
    };

    TimeLock() = default;
    explicit TimeLock(Settings s) : settings(s) {}

    // The game-time step for this frame. `gameTime` is the engine's time before the step.
    double Step(double realSeconds, double gameTime, const SongReading& song);

    bool engaged() const { return isEngaged; }
    bool snapping() const { return isSnapping; }
    int snaps() const { return snapCount; }
    // Game time minus where the song says it should be, after the last step (seconds); 0 unlocked.
    double distance() const { return lastDistance; }
    // Sum of what the lock added to (or took from) the real time since it engaged.
    double corrected() const { return correctedTotal; }
    double reference() const { return songZero; }  // game time of song second 0

    Settings settings;

private:
    bool isEngaged = false;
    bool isSnapping = false;
    int snapCount = 0;
    double songZero = 0;
    double lastDistance = 0;
    double correctedTotal = 0;
    double rate = 0;  // how much faster the song runs than the system clock, learnt while locked
};

}  // namespace zuv
