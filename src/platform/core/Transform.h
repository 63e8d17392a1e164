// Position, rotation and scale of a scene object relative to its parent.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace zuv {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner(owner) {}

    GameObject* gameObject() const { return owner; }

    // Local pose.
    Vector3 localPosition() const { return localPos; }
    void SetLocalPosition(Vector3 p) { localPos = p; }
    void SetLocalX(float v) { localPos.x = v; }
    void SetLocalY(float v) { localPos.y = v; }
    void SetLocalZ(float v) { localPos.z = v; }
    Vector3 localEulerAngles() const { return localEuler; }
    void SetLocalEulerAngles(Vector3 deg);
    Quaternion localRotation() const { return localRot; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return scale; }
    void SetLocalScale(Vector3 s) { scale = s; }

    // World pose.
    Vector3 position() const;
    void SetPosition(Vector3 p);
    void SetX(float v);
    void SetY(float v);
    void SetZ(float v);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().ToEuler(); }
    void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }
    Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
    Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    // Hierarchy.
    Transform* parent() const { return parentTransform; }
    void SetParent(Transform* newParent, bool keepWorldPose = true);
    int childCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const { return children.at(static_cast<size_t>(index)); }
    Transform* Find(std::string_view childName) const;  // direct children only
    int GetSiblingIndex() const;

private:
    friend class GameObject;
    friend class Engine;

    void InsertActiveChild(Transform* child);
    void EraseActiveChild(Transform* child);

    GameObject* owner;
    Transform* parentTransform = nullptr;
    std::vector<Transform*> children;
    // The children that are active in the hierarchy, in sibling order: the frame's tick lists walk
    // only these, so a level of thousands of hidden tiles costs nothing while they wait.
    std::vector<Transform*> activeChildren;
    uint64_t siblingKey = 0;  // rises with each attach; children are kept in attach order
    Vector3 localPos;
    Vector3 localEuler;  // as last set; the rotation below always agrees with it
    Quaternion localRot;
    Vector3 scale{1, 1, 1};
};

}  // namespace zuv
