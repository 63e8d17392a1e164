/*
 * Tests each active non-trigger box against each active trigger box and reports a pair through
 * OnTriggerEnter when it begins to overlap. Constructor and destructor keep the shared list of
 * colliders that DetectTriggers walks. Overlaps are all gathered before a hook runs, so hooks
 * cannot change the list during the walk.
 */
#include "platform/core/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"

namespace zuv {
namespace {

std::vector<BoxCollider*> colliders;
// Pairs (body, trigger) that overlapped after the previous tick; swapped with the current set.
std::vector<std::pair<BoxCollider*, BoxCollider*>> touching, nowTouching;
std::vector<std::pair<ObjectRef<BoxCollider>, ObjectRef<BoxCollider>>> entered;

}  // namespace

BoxCollider::BoxCollider() {
    colliders.push_back(this);
}

BoxCollider::~BoxCollider() {
    std::erase(colliders, this);
    // Otherwise a new collider at the same address could pass for one already touching.
    std::erase_if(touching, [this](const auto& p) { return p.first == this || p.second == this; });
}

void BoxCollider::WorldBounds(Vector3& min, Vector3& max) const {
    // The absolute scale keeps min below max on mirrored objects: size 2 at scale -3 gives a half
    // extent of 3. Rotation does not turn or widen the box.
    Vector3 s = transform().lossyScale();
    Vector3 half = Vector3::Scale(size, {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}) * 0.5f;
    Vector3 c = transform().TransformPoint(center);
    min = c - half;
    max = c + half;
}

void BoxCollider::DetectTriggers() {
    nowTouching.clear();
    entered.clear();
    for (BoxCollider* body : colliders) {
        if (body->isTrigger || !body->isActiveAndEnabled()) continue;
        Vector3 bmin, bmax;
        body->WorldBounds(bmin, bmax);
        for (BoxCollider* trigger : colliders) {
            if (!trigger->isTrigger || !trigger->isActiveAndEnabled()) continue;
            Vector3 tmin, tmax;
            trigger->WorldBounds(tmin, tmax);
            // Boxes that only share a face count as overlapping.
            bool overlap = bmin.x <= tmax.x && bmax.x >= tmin.x && bmin.y <= tmax.y && bmax.y >= tmin.y &&
                           bmin.z <= tmax.z && bmax.z >= tmin.z;
            if (!overlap) continue;
            auto pair = std::make_pair(body, trigger);
            nowTouching.push_back(pair);
            if (std::find(touching.begin(), touching.end(), pair) == touching.end())
                entered.emplace_back(body, trigger);
        }
    }
    // Swapped before the hooks run, so a collider destroyed in one is erased from the set the next
    // tick compares with.
    touching.swap(nowTouching);
    // Hooks may move, deactivate or destroy objects; the refs notice.
    for (auto& [bodyRef, triggerRef] : entered) {
        // The trigger's components hear of it first, then the body's.
        for (int side = 0; side < 2; ++side) {
            BoxCollider* self = side == 0 ? triggerRef.get() : bodyRef.get();
            BoxCollider* other = side == 0 ? bodyRef.get() : triggerRef.get();
            if (!self || !other) break;
            GameObject* object = self->gameObject();
            // Indexed with the size read anew, as a hook may add components.
            for (size_t i = 0; i < object->components().size(); ++i) {
                Component* c = object->components()[i].get();
                if (c->isActiveAndEnabled()) c->OnTriggerEnter(other->gameObject());
            }
        }
    }
}

}  // namespace zuv
