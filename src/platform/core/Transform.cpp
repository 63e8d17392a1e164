/*
 * Stores each pose relative to the parent and works out world values on demand by recursing up the
 * parent chain, so moving a parent needs no update of its children. World setters convert back
 * into the parent's space and store the local result. SetParent joins both directions: it reads
 * the world pose under the old parent and writes it back under the new one.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace zuv {

// An axis flattened to zero scale has no inverse; 0 keeps infinities and NaN out of the stored
// pose.
static float SafeDiv(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

void Transform::SetLocalEulerAngles(Vector3 deg) {
    localEuler = deg;
    localRot = Quaternion::Euler(deg);
}

void Transform::SetLocalRotation(Quaternion q) {
    localRot = q;
    // The angles come back in [0, 360), so a turn set as -90 through SetLocalEulerAngles reads
    // -90, but 270 when set here.
    localEuler = q.ToEuler();
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotate, then move: with scale 2, a 90 degree turn about z and localPos (5,0,0),
    // the point (1,0,0) becomes (2,0,0), (0,2,0) and finally (5,2,0).
    Vector3 inParent = localPos + localRot * Vector3::Scale(scale, local);
    return parentTransform ? parentTransform->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 inParent = parentTransform ? parentTransform->InverseTransformPoint(world) : world;
    // Undoes TransformPoint in reverse order, so the division by scale must come last.
    Vector3 unrotated = localRot.Inverse() * (inParent - localPos);
    // One test for the usual case lets the three divisions run side by side.
    if (scale.x != 0 && scale.y != 0 && scale.z != 0)
        return {unrotated.x / scale.x, unrotated.y / scale.y, unrotated.z / scale.z};
    return {SafeDiv(unrotated.x, scale.x), SafeDiv(unrotated.y, scale.y), SafeDiv(unrotated.z, scale.z)};
}

Vector3 Transform::position() const {
    return parentTransform ? parentTransform->TransformPoint(localPos) : localPos;
}

void Transform::SetPosition(Vector3 p) {
    localPos = parentTransform ? parentTransform->InverseTransformPoint(p) : p;
}

void Transform::SetX(float v) {
    Vector3 p = position();
    p.x = v;
    SetPosition(p);
}

void Transform::SetY(float v) {
    Vector3 p = position();
    p.y = v;
    SetPosition(p);
}

void Transform::SetZ(float v) {
    Vector3 p = position();
    p.z = v;
    SetPosition(p);
}

Quaternion Transform::rotation() const {
    return parentTransform ? parentTransform->rotation() * localRot : localRot;
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent * local, so the parent's inverse goes on the left to isolate the
    // local part.
    SetLocalRotation(parentTransform ? parentTransform->rotation().Inverse() * q : q);
}

Vector3 Transform::lossyScale() const {
    // Multiplies scales axis by axis and ignores rotation, so it is only approximate for a turned
    // child of an unevenly scaled parent.
    return parentTransform ? Vector3::Scale(parentTransform->lossyScale(), scale) : scale;
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == parentTransform) return;
    for (Transform* p = newParent; p; p = p->parentTransform) {
        assert(p != this && "Transform::SetParent: an object cannot become its own descendant");
        // Still refuses the cycle where asserts are compiled out; a loop of parents would make the
        // world getters recurse forever.
        if (p == this) return;
    }
    // These must be read before parentTransform changes, as they are computed through it.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();

    owner->Detach();
    parentTransform = newParent;
    owner->Attach();

    if (keepWorldPose) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // A world scale of 2 under a parent of scale 4 is stored as 0.5.
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3{1, 1, 1};
        scale = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
    }
    owner->RefreshActiveInHierarchy();
}

Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children)
        if (c->owner->name() == childName) return c;
    return nullptr;
}

void Transform::InsertActiveChild(Transform* child) {
    // The binary search relies on activeChildren staying sorted by siblingKey; the check below
    // makes a repeated insert harmless.
    auto at = std::lower_bound(activeChildren.begin(), activeChildren.end(), child->siblingKey,
                               [](const Transform* t, uint64_t key) { return t->siblingKey < key; });
    if (at == activeChildren.end() || *at != child) activeChildren.insert(at, child);
}

void Transform::EraseActiveChild(Transform* child) {
    auto at = std::lower_bound(activeChildren.begin(), activeChildren.end(), child->siblingKey,
                               [](const Transform* t, uint64_t key) { return t->siblingKey < key; });
    if (at != activeChildren.end() && *at == child) activeChildren.erase(at);
}

int Transform::GetSiblingIndex() const {
    // Counts inactive siblings too, and searches linearly.
    const auto& siblings = parentTransform ? parentTransform->children : owner->SiblingsAtRoot();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<int>(it - siblings.begin());
}

}  // namespace zuv
