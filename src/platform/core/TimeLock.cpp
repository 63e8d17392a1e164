#include "platform/core/TimeLock.h"

#include <algorithm>
#include <cmath>

namespace zuv {

namespace {
// A song that is further than this from where the game started it was not started the way the
// lock assumed (another source, a seek): it is taken as it is heard now instead.
constexpr double kImplausibleStart = 0.5;
}  // namespace

double TimeLock::Step(double realSeconds, double gameTime, const SongReading& song) {
    const double real = std::max(0.0, realSeconds);
    if (!song.following) {
        isEngaged = isSnapping = false;
        lastDistance = 0;
        return real;
    }
    if (!isEngaged) {
        // The game (re)started the song in the frame before this one, at this game time, from
        // startPos: that fixes which game time belongs to which song second, as headless has it.
        isEngaged = true;
        isSnapping = false;
        correctedTotal = 0;
        rate = 0;
        songZero = gameTime - song.startPos;
        if (std::fabs(song.mixed - song.startPos) > kImplausibleStart) songZero = gameTime - song.mixed;
    }
    const double need = songZero + song.heard - gameTime;  // the step that lands on the song
    const double off = need - real;                        // > 0: the game is behind the song
    double step;
    if (isSnapping || real > settings.snapAfter || std::fabs(off) > settings.snapAfter) {
        if (!isSnapping) ++snapCount;
        step = std::clamp(need, 0.0, settings.maxStep);
        // Snapping lasts until the remaining distance is one the loop can correct.
        isSnapping = std::fabs(need - step) > settings.snapAfter / 2;
    } else {
        // Proportional and integral: a card whose crystal runs off is followed without a standing lag.
        // The rate learns only while the correction is within its bounds, or the slew of a large
        // distance would wind it up and overshoot.
        const double limit = settings.slew * real;
        const double wanted = rate * real + settings.gain * off;
        if (std::fabs(wanted) < limit)
            rate = std::clamp(rate + settings.rateGain * off / std::max(real, 1e-3), -settings.slew,
                              settings.slew);
        step = real + std::clamp(wanted, -limit, limit);
    }
    correctedTotal += step - real;
    lastDistance = gameTime + step - (songZero + song.heard);
    return step;
}

}  // namespace zuv
