// Component: behaviour attached to a GameObject, with the engine's lifecycle hooks.
//
// Lifecycle (all on the main thread, driven by the Engine):
// - Awake: once, inside AddComponent / Instantiate when the object is active in the hierarchy,
//   otherwise when the object first becomes active in the hierarchy.
// - OnEnable: right after Awake, and again on every change that makes the component enabled and
//   its object active in the hierarchy. OnDisable pairs with it on the opposite change (also before
//   OnDestroy).
// - Start: once, in the frame after the component was first enabled, before its first Update (all
//   pending Starts of a frame run before that frame's Updates). A component that is never active
//   never starts.
// - Update: once per frame while enabled and active; then the component's per-frame tasks, then
//   LateUpdate. FixedUpdate: once per fixed step (Time::FixedDeltaTime) while enabled and active.
// - OnDestroy: once, at the end of the frame in which the component or its object was destroyed
//   (only for components that had woken).
// - OnApplicationPause(paused) and OnApplicationQuit: broadcast to every woken component.
// An exception escaping any hook is caught by the engine, logged as an error naming the hook, the
// component's type and its object, and the engine goes on with the next component.
//
// Ownership: a component is owned by its GameObject. GetGameObject() / GetTransform() are valid for
// the component's whole life.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class CloneMap;

// Identifies a per-frame task of a component; 0 means none.
using TaskId = std::uint64_t;

// One step of a per-frame task. Returns true to be run again in the next frame, false when done.
using TaskStep = std::function<bool()>;

// Identifies a routine of a component (Routine.h); 0 means none.
using RoutineId = std::uint64_t;

class Component : public Object {
public:
    ~Component() override = default;

    GameObject& GetGameObject() const { return *m_GameObject; }
    Transform& GetTransform() const;
    // The name of the component's GameObject.
    const std::string& Name() const;

    // The enabled flag of the component (true by default); see the lifecycle above.
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its GameObject active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // The type name used in logs: the registered name (ComponentRegistry) or the C++ type.
    std::string TypeName() const;

    // Starts a per-frame task: step runs once inside this call and then once per frame (after
    // Update) for as long as it returns true. Tasks stop when the component is disabled, its object
    // deactivated or destroyed. Refused (warning in the log, returns 0) when the component is not
    // active and enabled. An exception escaping a step is logged and ends that task.
    TaskId StartTask(TaskStep step);
    // Stops one task of this component (no effect when it has already finished).
    void StopTask(TaskId id);
    void StopAllTasks();
    // Whether the task is still running.
    bool IsTaskRunning(TaskId id) const;

    // Starts a routine (see Routine.h): it runs at once up to its first co_await, then part by part
    // in later frames, until it returns or is stopped. Stopped when the component is disabled, its
    // object deactivated or destroyed, and never restarted. Refused (warning in the log, the routine
    // is dropped unrun, returns 0) when the component is not active and enabled. The routine must
    // not outlive what it refers to except through Refs; it cannot outlive its component.
    RoutineId StartRoutine(Routine routine);
    // Stops one routine of this component (no effect when it has already ended). A routine may stop
    // itself; it then ends at its next co_await.
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineId id) const;

    // Component lookups on the component's GameObject (see GameObject.h).
    template <class T>
    T* GetComponent() const;

    // Called by Instantiate on the clone after all components were copied: a component that keeps
    // Refs to objects inside the cloned hierarchy points them at the clone's counterparts here
    // (fields bound through the registry are remapped already).
    virtual void RemapReferences(const CloneMap& map) { (void)map; }

protected:
    Component() = default;
    // Copies keep only the enabled flag; owner and identity are the clone's own.
    Component(const Component& other) : Object(other), m_Enabled(other.m_Enabled) {}
    Component& operator=(const Component& other) {
        m_Enabled = other.m_Enabled;
        return *this;
    }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

private:
    friend class Engine;
    friend class GameObject;
    GameObject* m_GameObject = nullptr;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_EnableNotified = false;  // OnEnable ran and OnDisable has not yet
    bool m_PendingStart = false;
    bool m_DestroyRequested = false;
    std::uint32_t m_UpdateIndex = 0;  // position in the engine's update list
};

}  // namespace engine
