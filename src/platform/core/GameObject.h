// A scene object: a name, an active flag, a transform in the hierarchy and a list of components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Transform.h"

namespace zuv {

class GameObject {
public:
    // New objects are active; a parent of nullptr puts the object at the scene root.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // Marks the object; it and its children are removed at the end of the frame.
    static void Destroy(GameObject* object);

    GameObject* gameObject() { return this; }
    const GameObject* gameObject() const { return this; }
    ObjectId id() const { return objectId; }
    const std::string& name() const { return objectName; }
    void SetName(std::string n) { objectName = std::move(n); }
    Transform& transform() { return xform; }
    const Transform& transform() const { return xform; }

    bool activeSelf() const { return selfActive; }
    bool activeInHierarchy() const { return hierarchyActive; }
    void SetActive(bool active);
    bool isDestroyed() const { return destroyPending; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return componentList; }

    // A descendant by slash-separated path of names, e.g. "Canvas/Score".
    GameObject* Find(std::string_view path) const;

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

private:
    friend class Engine;
    friend class Transform;

    explicit GameObject(std::string name);
    void AddComponentPtr(Component* component, bool hasUpdate, bool hasFixedUpdate);
    void Detach();
    void Attach();
    void RefreshActiveInHierarchy();
    const std::vector<Transform*>& SiblingsAtRoot() const;

    std::string objectName;
    ObjectId objectId;
    Transform xform;
    std::vector<std::unique_ptr<Component>> componentList;
    bool selfActive = true;
    bool hierarchyActive = false;
    bool destroyPending = false;
};

// [SECTION] Templates

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent: T must derive from zuv::Component");
    T* component = new T(std::forward<Args>(args)...);
    // A class that does not override a tick is left out of that tick's list.
    constexpr bool hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    constexpr bool hasFixed = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    AddComponentPtr(component, hasUpdate, hasFixed);
    return component;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : componentList)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !hierarchyActive) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (int i = 0; i < xform.childCount(); ++i)
        if (T* t = xform.GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}

}  // namespace zuv
