// Engine: the one world of scene objects and the frame loop that drives them.
//
// The launcher creates one Engine for the run; tests create a fresh one per test. While an Engine
// lives it is the current one (Engine::Get()), and every static front (GameObject::Create,
// SceneManager, Time, Object::Destroy, Ref) works on it. Destroying the Engine destroys every object
// (OnDisable, OnDestroy) and makes every Ref read none. Only one Engine may live at a time.
//
// A frame, Tick(frameSeconds), runs these phases in this order (FramePhase names them). Each phase
// first does the engine's own work, then runs the hooks added for it (AddPhaseHook), in ascending
// hook order and, for equal orders, in the order they were added:
//   0. time: DeltaTime = frameSeconds, GameTime += frameSeconds, FrameCount + 1;
//   1. Dispatch: the main-thread dispatch queue (platform::MainThreadDispatcher) is drained once;
//   2. Start: Start of every component enabled since the last frame (including ones added by a
//      Start);
//   3. FixedStep, once per fixed step owed (while a whole FixedDeltaTime of game time is owed, at
//      most kMaxFixedSteps per frame; older debt is dropped): FixedUpdate of every started, active
//      component, then the FixedStep hooks (the physics world steps here);
//   4. AfterFixedStep, right after each FixedStep: only hooks (physics contacts are dispatched here,
//      after the solver has finished);
//   5. Update: Update of every started, active component, in the order the components were created;
//   6. Tasks: the per-frame tasks, in the order they were started (not those started this frame),
//      then the routines (Routine.h) whose wait is over, in the order they were started, then the
//      hooks (the tweens of engine/anim advance here);
//   7. LateUpdate: LateUpdate of every started, active component;
//   8. UIEvents: only hooks (engine/ui lays its canvases out, then its event system delivers the
//      pointer, key and text events queued since the last frame);
//   9. Render: only hooks (the renderer draws the frame; it asks engine/ui for the UI's draw list,
//      which lays out again whatever the events changed; nothing should change the scene here);
//  10. EndOfFrame: deferred destroys (Object::Destroy, repeated until none are left), then the hooks,
//      then the memory of every destroyed object is freed.
// Components added during phases 5-10 start in the next frame. An exception escaping a component or a
// hook is caught, logged with the hook, the component's type and object name, and the frame goes on.
//
// Scene switches (SceneManager::LoadScene) happen at once, inside the call, in whatever phase makes
// it: the old scene's objects are disabled and destroyed there and then (their Refs read none), the
// new scene is built before the call returns, and only the memory of the old objects waits for the
// end of the frame, so a component of the old scene may make the call. This is what the asset loader
// relies on: its completion switches the scene and opens the first screen of the new one in one go.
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
#include <optional>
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

// The named phases of Engine::Tick, in the order they run (see above).
enum class FramePhase : int {
    Dispatch = 1,
    Start,
    FixedStep,
    AfterFixedStep,
    Update,
    Tasks,
    LateUpdate,
    UIEvents,
    Render,
    EndOfFrame,
};

// The phase's name as written above ("Dispatch", "FixedStep", ...), for logs.
const char* FramePhaseName(FramePhase phase);

// A phase hook; seconds is the fixed step (FixedStep, AfterFixedStep) or the frame's delta (others).
using PhaseHook = std::function<void(float seconds)>;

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

    // Adds a hook run in phase after the engine's own work of that phase; lower order runs first.
    // Returns a token (never 0) for RemovePhaseHook. A hook added or removed while its phase runs
    // takes effect from the next run of the phase; a removed hook is never called again. The hook
    // lives until removed or until the engine is destroyed; it must not outlive what it captures.
    std::uint64_t AddPhaseHook(FramePhase phase, PhaseHook hook, int order = 0);
    // Removes a hook; unknown tokens are ignored.
    void RemovePhaseHook(std::uint64_t token);
    // The same as AddPhaseHook(FramePhase::FixedStep, hook) and RemovePhaseHook.
    std::uint64_t AddFixedStepHook(PhaseHook hook) {
        return AddPhaseHook(FramePhase::FixedStep, std::move(hook));
    }
    void RemoveFixedStepHook(std::uint64_t token) { RemovePhaseHook(token); }
    // The phase running now, or nothing outside Tick.
    std::optional<FramePhase> CurrentPhase() const { return m_Phase; }

    // Number of live objects (GameObjects and components, the Transforms included).
    std::size_t ObjectCount() const { return m_LiveObjects; }

    // Runs fn, logging an exception that escapes it with what/who; returns false when it threw.
    static bool Guard(const char* hook, const Component& component, const std::function<void()>& fn);

    // Frame time values behind engine::Time.
    float DeltaTime() const;
    double GameTime() const { return m_GameTime; }
    std::int64_t FrameCount() const { return m_FrameCount; }
    std::int64_t StartMonotonicMs() const { return m_StartMs; }

private:
    // The engine's own classes reach the object world through these; game code uses their fronts
    // (GameObject, Component, Transform, Object, SceneManager).
    friend class Component;
    friend class GameObject;
    friend class Object;
    friend class SceneManager;
    friend class Transform;
    friend Object* detail::ResolveHandle(std::uint32_t slot, std::int32_t instanceId);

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
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(const Component& owner, RoutineId id);
    void StopRoutinesOf(const Component& owner);
    bool IsRoutineRunning(const Component& owner, RoutineId id) const;
    Object* Resolve(std::uint32_t slot, std::int32_t id) const;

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
    struct RoutineEntry {
        Ref<Component> owner;
        RoutineId id = 0;
        Routine::Handle handle;
        bool running = false;  // inside resume (a nested StartRoutine may run another)
        bool stopped = false;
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
    void RunRoutines();
    bool ResumeRoutine(RoutineEntry& entry);
    void DropRoutines();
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
    std::vector<std::unique_ptr<RoutineEntry>> m_Routines;
    RoutineId m_NextRoutineId = 1;
    std::vector<Ref<Object>> m_DestroyQueue;
    std::vector<DelayedDestroy> m_DelayedDestroys;
    std::vector<std::unique_ptr<GameObject>> m_Graveyard;
    std::vector<std::unique_ptr<Component>> m_ComponentGraveyard;
    std::vector<std::unique_ptr<Scene>> m_SceneGraveyard;
    std::size_t m_NullUpdatables = 0;
    struct Hook {
        std::uint64_t token = 0;
        FramePhase phase = FramePhase::Dispatch;
        int order = 0;
        PhaseHook fn;
        bool removed = false;
    };
    void RunHooks(FramePhase phase, float seconds);
    void EnterPhase(FramePhase phase) { m_Phase = phase; }
    std::vector<std::shared_ptr<Hook>> m_Hooks;  // sorted by (phase, order, token)
    std::uint64_t m_NextHookToken = 1;
    std::optional<FramePhase> m_Phase;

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
