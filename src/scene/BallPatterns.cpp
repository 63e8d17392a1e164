/*
 * Decides whether a point of a ball's picture takes the accent colour, by a formula for each
 * pattern number, and hands that function to the renderer.
 */
#include "scene/BallPatterns.h"

#include <cmath>

#include "platform/core/Math.h"

using namespace zuv;

namespace scene {

bool BallPatternAccent(int pattern, const SpherePoint& point) {
    const float x = point.x, y = point.y, r2 = point.r2, lat = point.latitude, lon = point.longitude;
    switch (pattern) {
        case 1:
            // Six bands of 30 degrees, odd ones accented: latitude 0 gives floor(0.5 * 6) = 3, so
            // the band from 0 to 30 degrees is.
            return static_cast<int>(std::floor((lat / kPi + 0.5f) * 6.0f)) % 2 == 1;
        case 2: {
            float a = std::fmod(lon * 3.0f / kPi + 10.5f, 1.0f) - 0.5f,
                  b = std::fmod(lat * 3.0f / kPi + 10.5f, 1.0f) - 0.5f;
            return a * a + b * b < 0.06f;
        }
        case 3:
            return static_cast<int>(std::floor(std::sqrt(r2) * 5.0f)) % 2 == 1;
        case 4: {
            float angle = std::atan2(y, x), rr = std::sqrt(r2);
            float star = 0.32f + 0.22f * std::cos(5.0f * (angle - kPi / 2));
            return rr < star;
        }
        case 5: {  // a chequerboard of latitude and longitude squares
            // The added 8 keeps both indices from going negative, where % would give -1 and miss
            // the test; being even, it leaves the squares' colours unchanged.
            int a = static_cast<int>(std::floor(lon * 4.0f / kPi + 8.0f));
            int b = static_cast<int>(std::floor(lat * 4.0f / kPi + 8.0f));
            return (a + b) % 2 == 1;
        }
        case 6: {  // three arms winding out from the front of the sphere
            float angle = std::atan2(y, x), rr = std::sqrt(r2);
            float arm = std::fmod(angle * 3.0f / (2.0f * kPi) + rr * 2.2f + 10.0f, 1.0f);
            return arm < 0.45f;
        }
        default:
            return false;
    }
}

void UseBallPatterns() {
    SpherePattern::Set(&BallPatternAccent);
}

}  // namespace scene
