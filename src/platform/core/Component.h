// Base of every game class: lifecycle hooks driven by the engine, routines and delayed calls.
//
// Hook contract:
//   Awake()        once, inside the first activation of the object in the hierarchy (or inside
//                  AddComponent on an active object); other objects' Awake may not have run yet.
//   OnEnable()     each time the component becomes active in the hierarchy, right after Awake.
//   Start()        once, before the component's first frame tick.
//   FixedUpdate()  every physics tick while active; Time::deltaTime() is the fixed step.
//   Update()       every frame tick while active, in hierarchy order.
//   OnDisable()    each time it stops being active (also before destruction).
//   OnDestroy()    once, at the end of the frame in which its object was destroyed.
//   OnTriggerEnter(other)  after a physics tick in which a body started to overlap this trigger
//                  (or, on the body, the trigger).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Routine.h"

namespace zuv {

class GameObject;
class Transform;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(GameObject* other) { (void)other; }

    GameObject* gameObject() const { return owner; }
    Transform& transform() const;
    bool isActiveAndEnabled() const;

    bool enabled = true;  // a disabled component gets no ticks

    // Routines: the first step runs inside this call. A routine ends when its owner is
    // deactivated or destroyed. Stopping by name ends every running instance of that name.
    void StartRoutine(Routine routine) { StartRoutine("", std::move(routine)); }
    void StartRoutine(std::string_view name, Routine routine);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();

    // Delayed calls by name: they still run if the object was deactivated, not if destroyed.
    void Invoke(std::string_view name, float delaySeconds, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    template <class T>
    T* GetComponent() const;

private:
    friend class GameObject;
    friend class Engine;

    GameObject* owner = nullptr;
    bool awoken = false;
    bool started = false;
    bool enabledInHierarchy = false;  // OnEnable has run without a matching OnDisable
    bool hasUpdate = true;
    bool hasFixedUpdate = true;
};

}  // namespace zuv
