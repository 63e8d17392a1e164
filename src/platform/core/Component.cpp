/*
 * Passes a component's routines and delayed calls to the engine's shared lists, where entries are
 * matched by component and name. The engine's frame later runs them and removes the dead ones.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace zuv {

Transform& Component::transform() const {
    return owner->transform();
}

bool Component::isActiveAndEnabled() const {
    return enabled && owner->activeInHierarchy();
}

void Component::StartRoutine(std::string_view name, Routine routine) {
    Engine& engine = Engine::Get();
    Routine::Handle handle = routine.Release();
    if (!handle) return;
    if (!owner->activeInHierarchy() || owner->isDestroyed()) {
        handle.destroy();  // an inactive object runs no routines
        return;
    }
    engine.routines.push_back({handle, this, owner->id(), std::string(name)});
    // Resumed by index, since this first step may start more routines and move the list.
    engine.ResumeRoutine(engine.routines.size() - 1);
}

void Component::StopRoutine(std::string_view name) {
    // A routine stopping itself is only marked here; the engine destroys it once its current step
    // returns.
    Engine::Get().MarkRoutinesDead(this, name, false);
}

void Component::StopAllRoutines() {
    Engine::Get().MarkRoutinesDead(this, {}, true);
}

void Component::Invoke(std::string_view name, float delaySeconds, std::function<void()> call) {
    Engine& engine = Engine::Get();
    // Due in game time: a delay of 0.5 asked for at 10.0 runs in the first frame to reach 10.5.
    engine.invokes.push_back(
        {this, owner->id(), std::string(name), engine.time() + delaySeconds, std::move(call)});
}

void Component::CancelInvoke(std::string_view name) {
    Engine::Get().CancelInvokesOf(this, name, false);
}

void Component::CancelInvoke() {
    Engine::Get().CancelInvokesOf(this, {}, true);
}

bool Component::IsInvoking(std::string_view name) const {
    for (const auto& entry : Engine::Get().invokes)
        if (entry.owner == this && !entry.dead && entry.name == name) return true;
    return false;
}

}  // namespace zuv
