/*
 * Builds rotations from angles, reads angles back out of them, and eases values toward a target.
 * Euler and ToEuler share the order Ry * Rx * Rz and must change together. SmoothDamp carries its
 * state between calls in the caller's velocity.
 */
#include "platform/core/Math.h"

namespace zuv {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Applied to a vector: z first, then x, then y. The product Ry * Rx * Rz of the three
    // half-angle rotations, written out: tweened rotations build one of these every frame.
    float hx = xDeg * kDeg2Rad * 0.5f, hy = yDeg * kDeg2Rad * 0.5f, hz = zDeg * kDeg2Rad * 0.5f;
    float sx = std::sin(hx), cx = std::cos(hx);
    float sy = std::sin(hy), cy = std::cos(hy);
    float sz = std::sin(hz), cz = std::cos(hz);
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

static float Wrap360(float deg) {
    // fmod keeps the sign, so -30 becomes 330 below; a tiny negative plus 360 can round to exactly
    // 360, which the last line turns into 0.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    return r >= 360.0f ? 0.0f : r;
}

Vector3 Quaternion::ToEuler() const {
    // Rotation matrix entries of R = Ry * Rx * Rz.
    float m02 = 2 * (x * z + w * y);
    float m12 = 2 * (y * z - w * x);
    float m22 = 1 - 2 * (x * x + y * y);
    float m10 = 2 * (x * y + w * z);
    float m11 = 1 - 2 * (x * x + z * z);
    float m00 = 1 - 2 * (y * y + z * z);
    float m20 = 2 * (x * z - w * y);
    // Rounding can push the entry just past 1, where asin gives NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    Vector3 e;
    e.x = std::asin(sx) * kRad2Deg;
    if (std::fabs(sx) < 0.99999f) {
        e.y = std::atan2(m02, m22) * kRad2Deg;
        e.z = std::atan2(m10, m11) * kRad2Deg;
    } else {
        // Near x = 90 or -90 degrees, y and z turn about the same axis, so z is set to 0 and y
        // takes the whole turn.
        e.y = std::atan2(-m20, m00) * kRad2Deg;
        e.z = 0;
    }
    return {Wrap360(e.x), Wrap360(e.y), Wrap360(e.z)};
}

namespace Mathf {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // Keeps the division below from hitting zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x) without calling exp. From 0 toward 10 with no velocity, smoothTime 1
    // and deltaTime 0.5, x is 1 and decay about 0.368, which gives a result near 2.63 and a
    // velocity near 7.37.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = deltaTime > 0 ? (result - target) / deltaTime : 0.0f;
    }
    return result;
}

Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

}  // namespace Mathf
}  // namespace zuv
