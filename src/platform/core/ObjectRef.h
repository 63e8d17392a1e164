// A reference to a scene object or one of its parts that turns empty once the object is destroyed.
#pragma once

#include <cassert>
#include <cstdint>

namespace zuv {

struct ObjectId {
    uint32_t slot = 0;  // index into the engine's object table; 0 is never used
    uint32_t gen = 0;   // bumped each time the slot is reused
};

// True while the object with this id exists (also between Destroy and the end of the frame).
bool IsAlive(ObjectId id);

// T is GameObject, Transform or a component: anything with gameObject().
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(T* p) : ptr(p) {
        if (p) id = p->gameObject()->id();
    }

    T* get() const { return ptr && IsAlive(id) ? ptr : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "ObjectRef: the object is destroyed or was never set in the scene");
        return p;
    }
    T& operator*() const { return *operator->(); }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }

private:
    T* ptr = nullptr;
    ObjectId id;
};

}  // namespace zuv
