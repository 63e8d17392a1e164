// The master's last stage: a soft-knee limiter. Below the knee the sound passes untouched; above
// it the curve bends smoothly towards the ceiling and never reaches it, so an effect on top of a
// loud song is rounded off instead of flattened at full scale the way a clamp flattens it. It
// works sample by sample with no look-ahead, so it adds no delay the song clock would have to
// know about. Stateless; runs in the mixer.
#pragma once

namespace zuv {

class Limiter {
public:
    // The masters peak at -1.1 dBTP: a song alone passes untouched.
    static constexpr float kKnee = 0.88f;
    static constexpr float kCeiling = 0.98f;  // about -0.2 dBFS, never reached

    static float Shape(float sample);
    // Interleaved stereo in place.
    static void Process(float* samples, int count);
};

}  // namespace zuv
