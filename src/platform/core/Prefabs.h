// Object templates: named builders that make a fresh object tree with its components and internal
// references. Cloning calls the builder; the creation steps run once the tree is complete.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/GameObject.h"

namespace zuv {

class Prefabs {
public:
    // The builder makes the tree (at the scene root) and returns its root object.
    using Builder = std::function<GameObject*()>;

    static void Register(std::string name, Builder builder);
    static bool Has(std::string_view name);
    static void Clear();

    // Clones at a world position and rotation, optionally under a parent (keeping that world
    // pose). Returns nullptr, with a log line, when no template has that name.
    static GameObject* Instantiate(std::string_view name, Vector3 position, Quaternion rotation,
                                   Transform* parent = nullptr);
    static GameObject* Instantiate(std::string_view name, Transform* parent = nullptr);
};

}  // namespace zuv
