/*
 * Converts points between screen and world through the camera's own space, with z as depth along
 * the view axis, and keeps the enabled cameras in order so that main() moves on to the next when
 * the first is disabled.
 */
#include "platform/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Input.h"

namespace zuv {
namespace {

std::vector<Camera*> cameras;

}  // namespace

Camera* Camera::main() { return cameras.empty() ? nullptr : cameras.front(); }

void Camera::OnEnable() { cameras.push_back(this); }

void Camera::OnDisable() { std::erase(cameras, this); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    float aspect = h > 0 ? w / h : 1.0f;
    float nx = w > 0 ? 2.0f * screen.x / w - 1.0f : 0.0f;
    float ny = h > 0 ? 2.0f * screen.y / h - 1.0f : 0.0f;
    // At 90 degrees tanHalf is 1, so the right edge of a 1920 by 1080 screen at depth 100 lies
    // about 178 units sideways.
    Vector3 local{nx * screen.z * tanHalf * aspect, ny * screen.z * tanHalf, screen.z};
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    float aspect = h > 0 ? w / h : 1.0f;
    Vector3 local = transform().rotation().Inverse() * (world - transform().position());
    float depth = local.z;
    // Keeps the division finite in the camera's plane; the returned z is still the unchanged
    // depth.
    if (std::fabs(depth) < 1e-6f) depth = 1e-6f;
    float nx = local.x / (depth * tanHalf * aspect);
    float ny = local.y / (depth * tanHalf);
    return {(nx + 1.0f) * 0.5f * w, (ny + 1.0f) * 0.5f * h, local.z};
}

}  // namespace zuv
