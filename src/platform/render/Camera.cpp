/*
 * Converts points between screen pixels and world space by a perspective projection, and keeps the
 * enabled cameras in a list ordered by when they were enabled. The first of them is the main
 * camera, so when it is disabled the next oldest takes over.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Letterbox.h"

namespace zuv {
namespace {

std::vector<Camera*> cameras;

}  // namespace

Camera* Camera::main() {
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::OnEnable() {
    cameras.push_back(this);
}

void Camera::OnDisable() {
    std::erase(cameras, this);
}

Rect Camera::pixelRect() const {
    return Letterbox::Current().viewport();
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Rect view = pixelRect();
    float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    float aspect = view.height > 0 ? view.width / view.height : 1.0f;
    float nx = view.width > 0 ? 2.0f * (screen.x - view.x) / view.width - 1.0f : 0.0f;
    float ny = view.height > 0 ? 2.0f * (screen.y - view.y) / view.height - 1.0f : 0.0f;
    // Offsets grow with depth: at 60 degrees tanHalf is about 0.577, so the top edge (ny = 1) at
    // depth 100 lies 57.7 units up.
    Vector3 local{nx * screen.z * tanHalf * aspect, ny * screen.z * tanHalf, screen.z};
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Rect view = pixelRect();
    float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    float aspect = view.height > 0 ? view.width / view.height : 1.0f;
    Vector3 local = transform().rotation().Inverse() * (world - transform().position());
    float depth = local.z;
    // Keeps the divisions below finite in the camera's own plane. The returned z stays the true
    // depth; when it is negative the point is behind the camera and its x and y come out mirrored.
    if (std::fabs(depth) < 1e-6f) depth = 1e-6f;
    float nx = local.x / (depth * tanHalf * aspect);
    float ny = local.y / (depth * tanHalf);
    return {view.x + (nx + 1.0f) * 0.5f * view.width, view.y + (ny + 1.0f) * 0.5f * view.height, local.z};
}

}  // namespace zuv
