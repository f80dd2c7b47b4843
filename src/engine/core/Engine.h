// Engine: the one world of scene objects and the frame loop that drives them.
//
// The launcher creates one Engine for the run; tests create a fresh one per test. While an Engine
// lives it is the current one (Engine::Get()), and every static front (GameObject::Create,
// SceneManager, Time, Object::Destroy, Ref) works on it. Destroying the Engine destroys every object
// (OnDisable, OnDestroy) and makes every Ref read none. Only one Engine may live at a time.
//
// A frame, Tick(frameSeconds), runs in this order:
//   1. time: DeltaTime = frameSeconds, GameTime += frameSeconds, FrameCount + 1;
//   2. the main-thread dispatch queue (platform::MainThreadDispatcher) is drained once;
//   3. Start of every component enabled since the last frame (including ones added by a Start);
//   4. fixed steps: while a whole FixedDeltaTime of game time is owed (at most kMaxFixedSteps per
//      frame; older debt is dropped), FixedUpdate of every started, active component, then the
//      fixed-step hooks (physics);
//   5. Update of every started, active component, in the order the components were created;
//   6. the per-frame tasks, in the order they were started (not those started this frame);
//   7. LateUpdate of every started, active component;
//   8. deferred destroys (Object::Destroy, repeated until none are left), then the memory of every
//      destroyed object is freed.
// Components added during steps 5-7 start in the next frame. An exception escaping a component is
// caught, logged with the hook, the component's type and object name, and the frame goes on.
//
// Instantiate copies each component with the copy registered for its type (ComponentRegistry):
// types registered with a copyable C++ type are copy-constructed, others are rebuilt from their
// serialised fields; a component without either is left out of the clone with a warning. Refs held
// in bound fields that point inside the original hierarchy are pointed at the clone's counterparts.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace platform {
class MainThreadDispatcher;
}

namespace engine {

// The original-to-clone mapping of one Instantiate, given to Component::RemapReferences.
class CloneMap {
public:
    // The clone's counterpart of an object of the original hierarchy, or the object itself when it
    // lies outside it.
    Object* Map(Object* original) const;
    template <class T>
    Ref<T> Remap(const Ref<T>& ref) const {
        T* original = ref.Get();
        if (!original)
            return ref;
        return Ref<T>(static_cast<T*>(Map(original)));
    }

private:
    friend class Engine;
    std::unordered_map<const Object*, Object*> m_Map;
};

class Engine {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr int kMaxFixedSteps = 8;

    // Creates the engine with an empty active scene named "Empty" and makes it current. dispatcher
    // is the queue drained each frame (the process-wide one when null); it must outlive the engine.
    explicit Engine(platform::MainThreadDispatcher* dispatcher = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The current engine; Get() throws std::logic_error when there is none.
    static Engine& Get();
    static Engine* Current();

    // Runs one frame (see above). frameSeconds below 0 counts as 0. A call from inside a frame is
    // refused with an error in the log.
    void Tick(float frameSeconds);
    // True while Tick runs.
    bool InFrame() const { return m_InFrame; }

    // Broadcasts OnApplicationPause(paused) to every woken component (only on a change).
    void SetPaused(bool paused);
    bool Paused() const { return m_Paused; }
    // Broadcasts OnApplicationQuit to every woken component, then destroys every object (OnDisable,
    // OnDestroy). Called once by the launcher before it exits; later calls do nothing.
    void Shutdown();

    // A function run once per fixed step after the components' FixedUpdate (seconds per step as
    // argument). Returns a token for RemoveFixedStepHook.
    std::uint64_t AddFixedStepHook(std::function<void(float)> hook);
    void RemoveFixedStepHook(std::uint64_t token);

    // Number of live objects (GameObjects and components, the Transforms included).
    std::size_t ObjectCount() const { return m_LiveObjects; }

    // --- used by the engine's own classes ---------------------------------------------------
    Scene& ActiveScene() { return *m_ActiveScene; }
    Scene& KeptScene() { return *m_KeptScene; }
    void LoadScene(std::string_view name);
    void RegisterSceneBuilder(std::string name, SceneBuilder builder);
    void SetSceneResolver(SceneResolver resolver);
    GameObject* CreateObject(std::string name, Transform* parent);
    GameObject* FindObject(std::string_view name) const;
    // Adds component to owner; with runCallbacks, Awake/OnEnable run when owner is active.
    Component* Attach(GameObject& owner, std::unique_ptr<Component> component, bool runCallbacks = true);
    void RequestDestroy(Object* object, float delaySeconds);
    void KeepAcrossLoads(Object* object);
    GameObject* Clone(const GameObject& original, Transform* parent, bool worldPositionStays);
    void SetActive(GameObject& object, bool active);
    void SetEnabled(Component& component, bool enabled);
    void Reparent(GameObject& object, GameObject* parent, bool worldPositionStays);
    TaskId StartTask(Component& owner, TaskStep step);
    void StopTask(const Component& owner, TaskId id);
    void StopTasksOf(const Component& owner);
    bool IsTaskRunning(const Component& owner, TaskId id) const;
    Object* Resolve(std::uint32_t slot, std::int32_t id) const;
    // Runs fn, logging an exception that escapes it with what/who; returns false when it threw.
    static bool Guard(const char* hook, const Component& component, const std::function<void()>& fn);

    // Frame time values behind engine::Time.
    float DeltaTime() const;
    double GameTime() const { return m_GameTime; }
    std::int64_t FrameCount() const { return m_FrameCount; }
    std::int64_t StartMonotonicMs() const { return m_StartMs; }

private:
    struct Slot {
        Object* object = nullptr;
        std::int32_t id = 0;
    };
    struct Task {
        Ref<Component> owner;
        TaskId id = 0;
        TaskStep step;
        std::int64_t startFrame = 0;
    };
    struct DelayedDestroy {
        Ref<Object> target;
        double dueGameTime = 0.0;
    };

    void Register(Object& object);
    void Unregister(Object& object);
    void Activate(GameObject& object);
    void Deactivate(GameObject& object);
    void NotifyEnable(Component& component);
    void NotifyDisable(Component& component);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void MarkDestroyed(GameObject& object);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    void RunFixedSteps();
    void RunStarts();
    void RunUpdates(bool late);
    void RunTasks();
    void ProcessDestroys();
    void FlushGraveyard();
    void ForEachComponent(const std::function<void(Component&)>& fn);
    void TearDown(Scene& scene);
    void DisableTree(GameObject& object);
    void DestroyCallbacks(GameObject& object);
    GameObject* CloneTree(const GameObject& source, GameObject* parent, Scene* scene, CloneMap& map,
                          std::vector<Component*>& cloned);
    void Place(std::unique_ptr<GameObject> object, GameObject* parent, Scene* scene);

    platform::MainThreadDispatcher* m_Dispatcher = nullptr;
    std::unique_ptr<Scene> m_ActiveScene;
    std::unique_ptr<Scene> m_KeptScene;
    std::unordered_map<std::string, SceneBuilder> m_SceneBuilders;
    SceneResolver m_SceneResolver;

    std::vector<Slot> m_Slots;
    std::vector<std::uint32_t> m_FreeSlots;
    std::size_t m_LiveObjects = 0;

    std::vector<Component*> m_Updatables;  // creation order; nulls compacted at the end of a frame
    std::vector<Ref<Component>> m_PendingStarts;
    std::vector<Task> m_Tasks;
    TaskId m_NextTaskId = 1;
    std::vector<Ref<Object>> m_DestroyQueue;
    std::vector<DelayedDestroy> m_DelayedDestroys;
    std::vector<std::unique_ptr<GameObject>> m_Graveyard;
    std::vector<std::unique_ptr<Component>> m_ComponentGraveyard;
    std::vector<std::unique_ptr<Scene>> m_SceneGraveyard;
    std::size_t m_NullUpdatables = 0;
    std::vector<std::pair<std::uint64_t, std::function<void(float)>>> m_FixedHooks;
    std::uint64_t m_NextHookToken = 1;

    float m_DeltaTime = 0.0f;
    double m_GameTime = 0.0;
    double m_FixedTime = 0.0;
    std::int64_t m_FrameCount = 0;
    std::int64_t m_StartMs = 0;
    bool m_InFrame = false;
    bool m_InFixedStep = false;
    bool m_Paused = false;
    bool m_ShutDown = false;
};

}  // namespace engine
