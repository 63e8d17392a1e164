/*
 * Keeps one shared list of enabled spheres, in the order they were enabled; OnEnable adds to it
 * and OnDisable removes.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace zuv {
namespace {

std::vector<MeshRenderer*>& Meshes() {
    static std::vector<MeshRenderer*> meshes;
    return meshes;
}

}  // namespace

const std::vector<MeshRenderer*>& MeshRenderer::all() {
    return Meshes();
}

void MeshRenderer::OnEnable() {
    Meshes().push_back(this);
}

void MeshRenderer::OnDisable() {
    std::erase(Meshes(), this);
}

}  // namespace zuv
