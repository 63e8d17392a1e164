/*
 * Links objects into the scene tree and carries activation down it. An object counts as active
 * only when its own flag is set and its parent, if any, is active too; a change updates the
 * parent's active list, tells the engine, then recurses into the children. Attaching, detaching,
 * adding components and switching activation all bump the engine's hierarchy version, on which its
 * tick lists depend. Destruction is only queued here.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace zuv {

GameObject::GameObject(std::string name) : objectName(std::move(name)), xform(this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto* object = new GameObject(std::move(name));
    object->objectId = Engine::Get().Register(object);
    object->xform.parentTransform = parent ? &parent->xform : nullptr;
    // The object is still inactive here, so this links it into the sibling list only; the refresh
    // below activates it, if its parent allows, and adds it to the active list.
    object->Attach();
    object->RefreshActiveInHierarchy();
    return object;
}

void GameObject::Destroy(GameObject* object) {
    if (!object || object->destroyPending) return;
    object->destroyPending = true;
    Engine::Get().destroyQueue.push_back(object->id());
}

void GameObject::SetActive(bool active) {
    if (selfActive == active) return;
    selfActive = active;
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    Transform* parent = xform.parentTransform;
    bool now = selfActive && (!parent || parent->owner->hierarchyActive);
    // Children depend on this state and their own flags, so an unchanged state ends the walk:
    // enabling an object under an inactive parent wakes nothing.
    if (now == hierarchyActive) return;
    hierarchyActive = now;
    if (parent) {
        if (now)
            parent->InsertActiveChild(&xform);
        else
            parent->EraseActiveChild(&xform);
    }
    Engine& engine = Engine::Get();
    engine.HierarchyChanged();
    if (now)
        engine.Activated(this);
    else
        engine.Deactivated(this);
    // Hooks may re-parent or create children, so walk a copy; the copies are kept one per depth
    // of the hierarchy, so showing and hiding objects during a run allocates nothing.
    static std::vector<std::vector<Transform*>> copies;
    static size_t depth = 0;
    if (copies.size() <= depth) copies.resize(depth + 1);
    copies[depth].assign(xform.children.begin(), xform.children.end());
    ++depth;
    // Indexes the pool afresh on each pass, since a nested call may resize it and move its
    // vectors.
    for (size_t i = 0; i < copies[depth - 1].size(); ++i) {
        Transform* child = copies[depth - 1][i];
        // A hook may have moved this child away, and its state then follows another parent.
        if (child->parentTransform == &xform) child->owner->RefreshActiveInHierarchy();
    }
    --depth;
}

void GameObject::AddComponentPtr(Component* component, bool hasUpdate, bool hasFixedUpdate) {
    component->owner = this;
    component->hasUpdate = hasUpdate;
    component->hasFixedUpdate = hasFixedUpdate;
    componentList.emplace_back(component);
    Engine& engine = Engine::Get();
    engine.HierarchyChanged();
    if (hierarchyActive && engine.buildDepth == 0) engine.Awaken(component);
}

void GameObject::Detach() {
    Engine::Get().HierarchyChanged();
    // Needs the old parent still set, so call this before changing parentTransform.
    if (hierarchyActive && xform.parentTransform) xform.parentTransform->EraseActiveChild(&xform);
    auto& list = xform.parentTransform ? xform.parentTransform->children : Engine::Get().rootTransforms;
    list.erase(std::remove(list.begin(), list.end(), &xform), list.end());
}

void GameObject::Attach() {
    Engine::Get().HierarchyChanged();
    static uint64_t lastSiblingKey = 0;
    xform.siblingKey = ++lastSiblingKey;
    auto& list = xform.parentTransform ? xform.parentTransform->children : Engine::Get().rootTransforms;
    list.push_back(&xform);
    if (hierarchyActive && xform.parentTransform) xform.parentTransform->activeChildren.push_back(&xform);
}

const std::vector<Transform*>& GameObject::SiblingsAtRoot() const {
    return Engine::Get().rootTransforms;
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        // For "Canvas/Score" the first pass looks up Canvas, the second Score, and the emptied
        // path ends the loop. An empty path returns this object, a missing name null.
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        Transform* child = at->xform.Find(part);
        at = child ? child->owner : nullptr;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

}  // namespace zuv
