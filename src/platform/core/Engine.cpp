#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/BoxCollider.h"
#include "platform/core/MainThread.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"

namespace zuv {

// A wait is over when game time has reached its end; the margin absorbs rounding of summed deltas.
constexpr double kTimeEpsilon = 1e-6;

Engine& Engine::Get() {
    // Never destroyed: nothing runs against a dead engine during static destruction, and objects
    // still in the scene at exit stay reachable (the leak checker does not report them).
    static Engine* engine = new Engine();
    return *engine;
}

Engine::Engine() {
    slots.resize(1);
}  // slot 0 stays empty so that a default ObjectId is never alive

double Time::time() {
    return Engine::Get().time();
}
double Time::timeSinceLevelLoad() {
    return Engine::Get().time() - Engine::Get().sceneLoadTime();
}
float Time::deltaTime() {
    return Engine::Get().deltaTime();
}
float Time::fixedDeltaTime() {
    return Engine::Get().settings.fixedDeltaTime;
}
long long Time::frameCount() {
    return Engine::Get().frameCount();
}

// [SECTION] Object table

bool IsAlive(ObjectId id) {
    const auto& slots = Engine::Get().slots;
    return id.slot < slots.size() && slots[id.slot].gen == id.gen && slots[id.slot].object;
}

ObjectId Engine::Register(GameObject* object) {
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].object = object;
    ++liveObjects;
    return {index, slots[index].gen};
}

void Engine::Unregister(ObjectId id) {
    Slot& slot = slots[id.slot];
    slot.object = nullptr;
    ++slot.gen;
    freeSlots.push_back(id.slot);
    --liveObjects;
    ++destructions;
}

// [SECTION] Lifecycle

void Engine::Awaken(Component* c) {
    if (!c->awoken) {
        c->awoken = true;
        c->Awake();
    }
    if (c->owner->hierarchyActive && !c->enabledInHierarchy) {
        c->enabledInHierarchy = true;
        c->OnEnable();
    }
    if (!c->started) pendingStarts.emplace_back(c->owner->id(), c);
}

void Engine::Activated(GameObject* object) {
    if (buildDepth > 0) return;  // EndBuild wakes the whole tree in order
    // Creation steps may add components; index instead of iterating.
    for (size_t i = 0; i < object->componentList.size() && object->hierarchyActive; ++i)
        Awaken(object->componentList[i].get());
}

void Engine::Deactivated(GameObject* object) {
    for (auto& c : object->componentList) {
        MarkRoutinesDead(c.get(), {}, true);
        if (c->enabledInHierarchy) {
            c->enabledInHierarchy = false;
            c->OnDisable();
        }
    }
}

void Engine::BeginBuild() {
    ++buildDepth;
}

void Engine::EndBuild(GameObject* root) {
    assert(buildDepth > 0 && "Engine::EndBuild without BeginBuild");
    if (root) builtRoots.push_back(root->id());
    if (--buildDepth > 0) return;
    // Pre-order walk of every tree built; creation steps may change the trees, so collect first.
    std::vector<ObjectId> order;
    std::vector<Transform*> stack;
    for (ObjectId rootId : builtRoots) {
        if (!IsAlive(rootId)) continue;
        stack.push_back(&slots[rootId.slot].object->transform());
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            order.push_back(t->gameObject()->id());
            for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) stack.push_back(*it);
        }
    }
    builtRoots.clear();
    for (ObjectId id : order)
        if (IsAlive(id) && slots[id.slot].object->hierarchyActive) Activated(slots[id.slot].object);
}

void Engine::RunPendingStarts() {
    // Starts may activate further objects; those start in this same step.
    for (size_t i = 0; i < pendingStarts.size(); ++i) {
        auto [id, c] = pendingStarts[i];
        if (!IsAlive(id) || c->started || !c->owner->hierarchyActive) continue;
        c->started = true;
        HierarchyChanged();  // it joins the tick lists
        c->Start();
    }
    pendingStarts.clear();
}

// [SECTION] Routines and delayed calls

void Engine::ResumeRoutine(size_t index) {
    routines[index].running = true;
    routines[index].resumedFrame = frames;
    Routine::Handle h = routines[index].handle;
    h.resume();
    RoutineEntry& entry = routines[index];  // the resume may have grown the list
    entry.running = false;
    if (h.done() || entry.dead) {
        h.destroy();
        entry.dead = true;
        entry.handle = {};
    }
}

void Engine::MarkRoutinesDead(Component* owner, std::string_view name, bool allNames) {
    for (auto& entry : routines) {
        if (entry.dead || entry.owner != owner || (!allNames && entry.name != name)) continue;
        entry.dead = true;
        if (!entry.running && entry.handle) {
            entry.handle.destroy();
            entry.handle = {};
        }
    }
}

void Engine::RunRoutines() {
    // Each routine resumes at most once per frame; routines started now wait for the next one.
    size_t count = routines.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& entry = routines[i];
        if (entry.dead || entry.resumedFrame == frames) continue;
        auto& promise = entry.handle.promise();
        bool due =
            promise.waitingTime ? gameTime + kTimeEpsilon >= promise.wakeTime : frames >= promise.wakeFrame;
        if (due) ResumeRoutine(i);
    }
    std::erase_if(routines, [](const RoutineEntry& e) { return e.dead; });
}

void Engine::CancelInvokesOf(Component* owner, std::string_view name, bool allNames) {
    for (auto& entry : invokes)
        if (entry.owner == owner && (allNames || entry.name == name)) entry.dead = true;
}

void Engine::RunInvokes() {
    // Calls that fall due in the same frame run in the order of their due times.
    dueInvokes.clear();
    for (size_t i = 0; i < invokes.size(); ++i)
        if (!invokes[i].dead && invokes[i].due <= gameTime + kTimeEpsilon) dueInvokes.push_back(i);
    // Ties keep the order in which the calls were made; std::sort needs no buffer, unlike stable_sort.
    std::sort(dueInvokes.begin(), dueInvokes.end(), [this](size_t a, size_t b) {
        return invokes[a].due < invokes[b].due || (invokes[a].due == invokes[b].due && a < b);
    });
    // Calls may cancel others or add new ones; new ones wait for the next frame.
    for (size_t i : dueInvokes) {
        if (invokes[i].dead) continue;
        invokes[i].dead = true;
        if (!IsAlive(invokes[i].ownerId)) continue;
        std::function<void()> call = std::move(invokes[i].call);
        call();
    }
    std::erase_if(invokes, [](const InvokeEntry& e) { return e.dead; });
}

// [SECTION] Frame

void Engine::CollectTicking(Transform* t, std::vector<Component*>& out, bool fixed) {
    for (auto& c : t->owner->componentList)
        if ((fixed ? c->hasFixedUpdate : c->hasUpdate) && c->started) out.push_back(c.get());
    for (Transform* child : t->activeChildren)
        if (child->owner->hierarchyActive) CollectTicking(child, out, fixed);
}

void Engine::RefreshTickList(std::vector<Component*>& list, uint64_t& builtAt, bool fixed) {
    if (builtAt == hierarchyVersion) return;
    builtAt = hierarchyVersion;
    list.clear();
    for (Transform* root : rootTransforms)
        if (root->owner->hierarchyActive) CollectTicking(root, list, fixed);
}

void Engine::RunPhysics(double deltaSeconds) {
    physicsAccumulator += deltaSeconds;
    // The step is set as a float; 1/120 as a float is a little longer than 1/120, and summing
    // that against exact frame times would drop a tick every twenty seconds or so. A step that is
    // meant as a whole fraction of a second is taken as exactly that.
    double step = settings.fixedDeltaTime;
    double perSecond = std::round(1.0 / step);
    if (std::fabs(1.0 / step - perSecond) < 1e-3) step = 1.0 / perSecond;
    inFixedStep = true;
    while (physicsAccumulator + kTimeEpsilon >= step) {
        physicsAccumulator -= step;
        fixedTime += step;
        RefreshTickList(fixedUpdateList, fixedUpdateListVersion, true);
        // A tick may deactivate or disable components further down the list; those are skipped.
        for (size_t i = 0; i < fixedUpdateList.size(); ++i) {
            Component* c = fixedUpdateList[i];
            if (c->enabled && c->owner->hierarchyActive) c->FixedUpdate();
        }
        BoxCollider::DetectTriggers();
    }
    inFixedStep = false;
}

// The frame order. Every step sees the effects of the steps before it.
void Engine::Frame(double realSeconds) {
    // After a stall, frames advance at most maximumDeltaTime each until the backlog is spent.
    frameBacklog += std::max(0.0, realSeconds);
    double deltaSeconds = std::min(frameBacklog, static_cast<double>(settings.maximumDeltaTime));
    frameBacklog = std::min(frameBacklog - deltaSeconds, static_cast<double>(settings.maximumBacklog));
    ++frames;
    gameTime += deltaSeconds;
    frameDelta = static_cast<float>(deltaSeconds);
    Tweens::BeginFrame();

    // 1. Input for this frame.
    if (pollInput) pollInput();
    // 2. First-activation steps of components activated since the last frame.
    RunPendingStarts();
    // 3. Physics ticks in fixed steps, then trigger contacts of each step.
    RunPhysics(deltaSeconds);
    // 4. Frame ticks in hierarchy order.
    RefreshTickList(updateList, updateListVersion, false);
    for (size_t i = 0; i < updateList.size(); ++i) {
        Component* c = updateList[i];
        if (c->enabled && c->owner->hierarchyActive) c->Update();
    }
    // 5. Routines whose wait is over.
    RunRoutines();
    // 6. Delayed calls that are due.
    RunInvokes();
    // 7. Tweens, with their completion callbacks.
    Tweens::Update(deltaSeconds);
    if (advanceAudio) advanceAudio(deltaSeconds);
    if (advanceAds) advanceAds(deltaSeconds);  // raises the ad events due; what they queue runs next
    // 8. Actions queued by other threads.
    MainThread::Drain();
    // 9. Destruction of marked objects, then a pending scene switch.
    FinishFrame();
    // 10. Render.
    if (render) render();
}

// [SECTION] Destruction and scenes

void Engine::DestroyNow(GameObject* object) {
    ObjectId id = object->id();
    if (object->hierarchyActive) {
        object->selfActive = false;
        object->RefreshActiveInHierarchy();
    }
    if (!IsAlive(id)) return;
    object->Detach();
    object->xform.parentTransform = nullptr;
    std::vector<Transform*> kids = object->xform.children;
    for (Transform* child : kids) {
        child->parentTransform = nullptr;
        child->owner->hierarchyActive = false;
        DestroyNow(child->owner);
    }
    object->xform.children.clear();
    object->xform.activeChildren.clear();
    for (auto& c : object->componentList) {
        MarkRoutinesDead(c.get(), {}, true);
        CancelInvokesOf(c.get(), {}, true);
        if (c->awoken) c->OnDestroy();
    }
    Unregister(id);
    delete object;
}

void Engine::FinishFrame() {
    // OnDestroy hooks may destroy more; a child of an object destroyed earlier is already gone.
    for (size_t i = 0; i < destroyQueue.size(); ++i) {
        ObjectId id = destroyQueue[i];
        if (IsAlive(id)) DestroyNow(slots[id.slot].object);
    }
    destroyQueue.clear();
    if (!pendingScene.empty()) {
        std::string name = std::move(pendingScene);
        pendingScene.clear();
        LoadSceneNow(name);
    }
}

void Engine::RegisterScene(std::string name, std::function<void()> build) {
    sceneBuilders[std::move(name)] = std::move(build);
}

void Engine::LoadScene(std::string name) {
    pendingScene = std::move(name);
}

void Engine::LoadSceneNow(const std::string& name) {
    auto it = sceneBuilders.find(name);
    assert(it != sceneBuilders.end() && "Engine::LoadScene: no scene registered under that name");
    if (it == sceneBuilders.end()) return;
    std::vector<Transform*> oldRoots = rootTransforms;
    for (Transform* root : oldRoots) DestroyNow(root->gameObject());
    sceneName = name;
    sceneLoadedAt = gameTime;
    it->second();
}

void Engine::Reset() {
    std::vector<Transform*> oldRoots = rootTransforms;
    for (Transform* root : oldRoots) DestroyNow(root->gameObject());
    for (auto& entry : routines)
        if (entry.handle) entry.handle.destroy();
    routines.clear();
    invokes.clear();
    pendingStarts.clear();
    destroyQueue.clear();
    pendingScene.clear();
    sceneName.clear();
    Tweens::Clear();
    MainThread::Clear();  // actions queued for the old scene's objects must not run
    settings = EngineSettings{};
    gameTime = fixedTime = physicsAccumulator = frameBacklog = sceneLoadedAt = 0;
    frameDelta = 0;
    frames = 0;
    buildDepth = 0;
    builtRoots.clear();
    updateList.clear();
    fixedUpdateList.clear();
    HierarchyChanged();
}

}  // namespace zuv
