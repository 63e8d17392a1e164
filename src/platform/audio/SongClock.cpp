#include "platform/audio/SongClock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zuv {
namespace {

// Loop bandwidth in Hz: wide for the first callbacks, to settle fast, then narrow, so that the
// callbacks' jitter hardly reaches the reading while the crystal's drift is still followed.
constexpr double kWideBandwidth = 4.0;
constexpr double kNarrowBandwidth = 0.5;
constexpr int kSettleStamps = 100;
// A stamp this far off the line means the device stopped and started again (paused, a stall of
// its thread): the line starts over from it.
constexpr double kRestartError = 0.05;
// How far past the last stamp the line is extended when stamps stop coming (a paused device).
constexpr double kMaxExtrapolation = 0.1;

}  // namespace

SongClock::SongClock(int frequencyHz) : frequency(frequencyHz), secondsPerFrame(1.0 / frequencyHz) {}

void SongClock::SetFrequency(int frequencyHz) {
    frequency = frequencyHz;
    Reset();
}

void SongClock::Reset() {
    stamped = false;
    stampCount = 0;
    secondsPerFrame = 1.0 / frequency;
}

void SongClock::OnStamp(int64_t frames, double seconds) {
    if (stamped && frames <= lineFrame) {
        if (frames < lineFrame)
            Reset();  // the counter went back: a new device
        else
            return;  // the same callback twice
    }
    if (!stamped) {
        stamped = true;
        stampCount = 1;
        lineFrame = frames;
        lineTime = seconds;
        secondsPerFrame = 1.0 / frequency;
        return;
    }
    const auto step = static_cast<double>(frames - lineFrame);
    const double predicted = lineTime + step * secondsPerFrame;
    const double error = seconds - predicted;
    if (std::fabs(error) > kRestartError) {
        lineFrame = frames;
        lineTime = seconds;
        stampCount = 1;
        return;
    }
    // Second-order loop (after Adriaensen's DLL for audio), with the period of this step.
    const double bandwidth = stampCount < kSettleStamps ? kWideBandwidth : kNarrowBandwidth;
    const double omega = 2.0 * std::numbers::pi * bandwidth * step * secondsPerFrame;
    const double b = std::min(1.0, std::numbers::sqrt2 * omega);
    const double c = omega * omega;
    lineFrame = frames;
    lineTime = predicted + b * error;
    secondsPerFrame += c * error / step;
    // A crystal is never off by more than a few per cent; a worse estimate is noise.
    secondsPerFrame = std::clamp(secondsPerFrame, 0.95 / frequency, 1.05 / frequency);
    ++stampCount;
}

void SongClock::Observe(bool nowFollowing, bool paused, double position, int64_t mixedFrames) {
    if (nowFollowing && !following) startPos = wasPaused ? pausedPos : 0.0;
    following = nowFollowing;
    if (!nowFollowing) {
        wasPaused = paused;
        if (paused) pausedPos = position;
    }
    anchorPos = position;
    anchorFrame = mixedFrames;
}

double SongClock::HeardFrame(double now) const {
    if (!stamped) return static_cast<double>(anchorFrame) - latency * frequency;
    const double since = std::min(now - latency - lineTime, kMaxExtrapolation);
    return static_cast<double>(lineFrame) + since / secondsPerFrame;
}

SongReading SongClock::Read(double now) const {
    SongReading r;
    r.following = following && stamped;
    r.startPos = startPos;
    r.mixed = anchorPos;
    // The song runs at the device's frame rate: one mixed frame is 1/frequency song seconds.
    r.heard = anchorPos + (HeardFrame(now) - static_cast<double>(anchorFrame)) / frequency;
    return r;
}

}  // namespace zuv
