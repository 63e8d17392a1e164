// A sound card and a window's frame loop, simulated: the card's crystal runs off the system clock
// by `ppm`, it asks for `callbackFrames` at a time with callbacks jittering by up to `jitter`, and
// what it is handed is heard `latency` later. The loop runs at `fps` and feeds SongClock and
// TimeLock exactly as the app does; the truth (what is really heard) is known here, so the
// distance between the ball and the heard song can be measured. Used by tests and bench_songlock.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/audio/SongClock.h"
#include "platform/core/TimeLock.h"

namespace zuv::sim {

struct CardSettings {
    double ppm = 0;
    int callbackFrames = 512;
    double jitter = 0.002;
    double latency = 0.030;
    double fps = 60;
    double frameJitter = 0.0005;  // the loop's own wake-up jitter
    unsigned seed = 1;
    bool locked = true;           // false: game time is the frame clock, as without the lock
    double offset = 0;            // the player's latency offset, added to what the clock assumes
};

struct FrameRecord {
    double t;         // system time of the frame
    double step;      // game-time step given to the engine
    double real;      // real time since the previous frame
    double gameTime;  // after the step
    bool following;
    bool truthValid;   // the song is playing and has been heard since its (re)start
    double distance;   // game time - where the heard song says it should be (seconds)
    double sinceStart; // seconds since the song's last (re)start
};

class SongLockSim {
public:
    static constexpr int kRate = 48000;

    explicit SongLockSim(CardSettings s, TimeLock::Settings lockSettings = {})
        : settings(s), songClock(kRate), lock(lockSettings), random(s.seed) {
        songClock.SetLatency(s.latency + s.offset);
        trueRate = kRate * (1.0 + s.ppm * 1e-6);
        now = 100.0;
        cardStart = now;
        ScheduleCallback();
    }

    // n frames of the loop.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame(1.0 / settings.fps);
    }
    // The main thread is stuck for `seconds` (the card goes on); the next frame is that late.
    void Stall(double seconds) { Frame(1.0 / settings.fps + seconds); }
    // The window is minimised: no frames and the card paused, for `seconds`.
    void Minimise(double seconds) {
        pausedFrom = now;
        now += seconds;
        cardPaused += seconds;
        nextCallback += seconds;
        pausedFrom = -1;
        lastFrame = now;  // the app starts its frame clock over
    }

    // Game actions, made inside the frame just run (at its game time).
    void Tap() { StartSong(0.0); }
    void Miss() {
        // The song stops where the mixer is; the run waits (the continue offer).
        pausedPos = songPlaying ? MixedPos() : pausedPos;
        songPlaying = false;
        paused = true;
        run = false;
    }
    void Continue() { StartSong(pausedPos); }

    const std::vector<FrameRecord>& records() const { return frames; }
    // The system time at which song second `songPos` of the playing segment reaches the ears.
    double HeardAt(double songPos) const {
        const double frame = double(segmentFrame) + (songPos - segmentPos) * kRate;
        return frame / trueRate + settings.latency + cardStart + cardPaused;
    }
    double songZeroGameTime() const { return songZero; }  // game time of song second 0
    const TimeLock& timeLock() const { return lock; }
    double gameTime() const { return game; }

private:
    void StartSong(double from) {
        songPlaying = true;
        paused = false;
        run = true;
        segmentPos = from;
        segmentFrame = -1;  // set by the next callback
        songZero = game - from;
        startedAt = now;
    }
    double MixedPos() const {
        if (!songPlaying) return paused ? pausedPos : 0.0;  // a paused source holds its place
        return segmentFrame < 0 ? segmentPos : segmentPos + double(mixedFrames - segmentFrame) / kRate;
    }
    void ScheduleCallback() {
        std::uniform_real_distribution<double> j(-settings.jitter, settings.jitter);
        nominalCallback = cardStart + cardPaused + double(callbacks) * settings.callbackFrames / trueRate;
        nextCallback = nominalCallback + j(random);
    }
    void RunCallbacks() {
        while (nextCallback <= now) {
            songClock.OnStamp(mixedFrames, nextCallback);
            if (songPlaying && segmentFrame < 0) segmentFrame = mixedFrames;
            mixedFrames += settings.callbackFrames;
            ++callbacks;
            ScheduleCallback();
        }
    }
    // The device frame heard at system time t: the card plays steadily at its true rate.
    double TrueHeardFrame(double t) const { return (t - settings.latency - cardStart - cardPaused) * trueRate; }

    void Frame(double dt) {
        std::uniform_real_distribution<double> j(-settings.frameJitter, settings.frameJitter);
        now += dt + j(random);
        RunCallbacks();
        const double real = now - lastFrame;
        lastFrame = now;
        const bool following = run && songPlaying;
        songClock.Observe(following, paused, MixedPos(), mixedFrames);
        const double locked = lock.Step(real, game, songClock.Read(now));
        const double step = settings.locked ? locked : real;
        game += step;
        FrameRecord r{now, step, real, game, following, false, 0, now - startedAt};
        if (following && segmentFrame >= 0) {
            const double heard = segmentPos + (TrueHeardFrame(now) - double(segmentFrame)) / kRate;
            r.truthValid = heard >= segmentPos;
            r.distance = (game - songZero) - heard;
        }
        frames.push_back(r);
    }

    CardSettings settings;
    SongClock songClock;
    TimeLock lock;
    std::mt19937 random;
    double trueRate;
    double now, lastFrame = 100.0, cardStart, cardPaused = 0, pausedFrom = -1;
    double nominalCallback = 0, nextCallback = 0;
    int64_t callbacks = 0, mixedFrames = 0;
    double game = 0;
    bool run = false, songPlaying = false, paused = false;
    double segmentPos = 0, pausedPos = 0, songZero = 0, startedAt = 0;
    int64_t segmentFrame = -1;
    std::vector<FrameRecord> frames;
};

}  // namespace zuv::sim
