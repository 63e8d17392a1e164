// The scene runtime: the object table, the frame loop and the schedulers behind routines and
// delayed calls. One engine per process; tests call Reset() between cases.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

namespace zuv {

struct EngineSettings {
    float fixedDeltaTime = 1.0f / 120.0f;  // physics step
    int targetFrameRate = 60;              // frame cap of the windowed loop
    float maximumDeltaTime = 0.25f;        // a stalled frame is caught up at most this much per frame
    float maximumBacklog = 1.0f;           // stall time beyond this is dropped (debugger, suspended app)
};

class Engine {
public:
    static Engine& Get();

    // Destroys every object at once and clears all schedulers and the clock.
    void Reset();

    // One frame tick of `deltaSeconds` (the real time since the last frame), in the order documented
    // in Engine.cpp. After a stall the frames advance at most maximumDeltaTime each until the clock
    // has caught up. Must not be called from inside a frame.
    void Frame(double deltaSeconds);

    EngineSettings settings;

    // Platform hooks, set by the app or a test harness. Each may be empty.
    std::function<void()> pollInput;           // step 1: fills Input for this frame
    std::function<void(double)> advanceAudio;  // after tweens: the headless mixer keeps step
    std::function<void(double)> advanceAds;    // then the in-process ad network's clock
    std::function<void()> render;              // step 10

    // Scenes: builders registered by name; loading happens at the end of the frame.
    void RegisterScene(std::string name, std::function<void()> build);
    bool HasScene(const std::string& name) const { return sceneBuilders.count(name) > 0; }
    void LoadScene(std::string name);
    // Runs a scene builder right away (start-up, tests); never from inside a tick, since it destroys
    // every object at once.
    void LoadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return sceneName; }
    double sceneLoadTime() const { return sceneLoadedAt; }  // game time the active scene was built at

    // Build mode: objects made inside it get their creation steps when it ends, in hierarchy
    // order, so that builders can wire references first (scene and prefab builders).
    void BeginBuild();
    void EndBuild(GameObject* root);

    const std::vector<Transform*>& roots() const { return rootTransforms; }
    double time() const { return inFixedStep ? fixedTime : gameTime; }
    float deltaTime() const { return inFixedStep ? settings.fixedDeltaTime : frameDelta; }
    long long frameCount() const { return frames; }
    size_t objectCount() const { return liveObjects; }
    // Objects destroyed since the program started; caches of object pointers re-check when it moves.
    uint64_t destroyedCount() const { return destructions; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend bool IsAlive(ObjectId id);

    struct Slot {
        GameObject* object = nullptr;
        uint32_t gen = 1;
    };
    struct RoutineEntry {
        Routine::Handle handle;
        Component* owner;
        ObjectId ownerId;
        std::string name;
        long long resumedFrame = -1;  // a routine resumes at most once per frame
        bool dead = false;
        bool running = false;
    };
    struct InvokeEntry {
        Component* owner;
        ObjectId ownerId;
        std::string name;
        double due;
        std::function<void()> call;
        bool dead = false;
    };

    Engine();
    ObjectId Register(GameObject* object);
    void Unregister(ObjectId id);
    void Activated(GameObject* object);
    void Deactivated(GameObject* object);
    void Awaken(Component* component);
    void MarkRoutinesDead(Component* owner, std::string_view name, bool allNames);
    void ResumeRoutine(size_t index);
    void DestroyNow(GameObject* object);

    void RunPendingStarts();
    void RunPhysics(double deltaSeconds);
    void CollectTicking(Transform* t, std::vector<Component*>& out, bool fixed);
    void RefreshTickList(std::vector<Component*>& list, uint64_t& builtAt, bool fixed);
    void HierarchyChanged() { ++hierarchyVersion; }
    void CancelInvokesOf(Component* owner, std::string_view name, bool allNames);
    void RunRoutines();
    void RunInvokes();
    void FinishFrame();

    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<Transform*> rootTransforms;
    size_t liveObjects = 0;
    uint64_t destructions = 0;  // never reset, so caches outlive Reset safely
    int buildDepth = 0;
    std::vector<ObjectId> builtRoots;  // trees made in build mode, woken when it ends

    std::vector<std::pair<ObjectId, Component*>> pendingStarts;
    // Components with a frame or physics tick in hierarchy order, rebuilt only when objects,
    // components, activation or the hierarchy changed: a steady frame walks no tree.
    std::vector<Component*> updateList, fixedUpdateList;
    uint64_t hierarchyVersion = 1, updateListVersion = 0, fixedUpdateListVersion = 0;
    std::vector<RoutineEntry> routines;
    std::vector<InvokeEntry> invokes;
    std::vector<size_t> dueInvokes;  // reused by each frame's delayed calls
    std::vector<ObjectId> destroyQueue;

    std::map<std::string, std::function<void()>> sceneBuilders;
    std::string sceneName;
    std::string pendingScene;
    double sceneLoadedAt = 0;

    double gameTime = 0;
    double fixedTime = 0;
    double physicsAccumulator = 0;
    double frameBacklog = 0;  // real time not yet given to frames after a stall
    float frameDelta = 0;
    long long frames = 0;
    bool inFixedStep = false;
};

}  // namespace zuv
