/*
 * Maps names to builder functions and turns a name into a new object tree. Both Instantiate
 * overloads go through Build, which finds the builder, runs it between the engine's BeginBuild and
 * EndBuild, and places the root in between.
 */
#include "platform/core/Prefabs.h"

#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace zuv {
namespace {

// std::less<> lets find take a string_view without making a temporary string.
std::map<std::string, Prefabs::Builder, std::less<>>& Registry() {
    static std::map<std::string, Prefabs::Builder, std::less<>> registry;
    return registry;
}

GameObject* Build(std::string_view name, const Vector3* position, const Quaternion* rotation,
                  Transform* parent) {
    auto it = Registry().find(name);
    if (it == Registry().end()) {
        Log::Line("No object template named \"" + std::string(name) + "\"");
        return nullptr;
    }
    Engine& engine = Engine::Get();
    engine.BeginBuild();
    GameObject* root = it->second();
    if (root) {
        // The world pose is set before the parent, and SetParent is told to keep it. A null
        // pointer leaves the builder's own value.
        if (position) root->transform().SetPosition(*position);
        if (rotation) root->transform().SetRotation(*rotation);
        if (parent) root->transform().SetParent(parent, true);
    }
    // Also reached when the builder returns null, so each BeginBuild gets its EndBuild.
    engine.EndBuild(root);
    return root;
}

}  // namespace

void Prefabs::Register(std::string name, Builder builder) {
    Registry()[std::move(name)] = std::move(builder);
}

bool Prefabs::Has(std::string_view name) {
    return Registry().find(name) != Registry().end();
}

void Prefabs::Clear() {
    Registry().clear();
}

GameObject* Prefabs::Instantiate(std::string_view name, Vector3 position, Quaternion rotation,
                                 Transform* parent) {
    return Build(name, &position, &rotation, parent);
}

GameObject* Prefabs::Instantiate(std::string_view name, Transform* parent) {
    return Build(name, nullptr, nullptr, parent);
}

}  // namespace zuv
