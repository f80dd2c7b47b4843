// PoolManager<T>: pools of inactive scene objects by key (bullets and pick-ups by table id, effects
// and skills by name). A finished object is parked (deactivated, moved under the scene object
// "DeathLayer") and handed out again before a new one is made from its template; parked objects
// idle for the pool's life time are destroyed by a periodic check on the global repeating timers.
//
// Ownership: the pool owns the parked objects (it destroys them on expiry and on ClearAll); an
// object handed out belongs to the caller until it is parked again. The pool keeps weak handles, so
// an object destroyed by someone else while parked is noticed ("pool object lose reference").
//
// Thread: main thread only. Lifetime: a battle pool lives from first use to the exit from the room,
// where ClearAll stops its timer; a pool destroyed without ClearAll removes its timer itself. Not
// copyable or movable (the check timer refers to it).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

// The scene object "DeathLayer" under which pools park their objects: found by name (the cached one
// while it lives), created empty when the scene has none. Never null while an engine runs; the
// pointer is valid until the end of the frame.
engine::GameObject* FindDeathLayer();

template <class T>
class PoolManager {
public:
    using ObjectAction = std::function<void(engine::GameObject*)>;

    // Life time 0, no check timer (no caller uses this form).
    PoolManager() = default;
    // Objects idle for lifeTime seconds expire; a repeating timer on GlobalManager::TimerInterval
    // (first at 0 s, then every checkTime s) runs CheckOutTime(checkTime).
    PoolManager(float lifeTime, float checkTime);
    ~PoolManager();
    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;

    // Hands out the oldest parked object of the key, activated, to action at once; when none is
    // parked, makes one from the template at `path` (CreateInstanceAutoRelease) and hands it out,
    // activated, when it arrives (not placed under the parking object: the caller places it). A
    // template that cannot be made is logged and action is not called.
    void GetObject(const T& key, const std::string& path, ObjectAction action);
    // Parks an object: under "DeathLayer", inactive, at the end of the key's list with age 0. A
    // missing or destroyed object is logged and not pooled.
    void SetObjectDead(const T& key, engine::GameObject* obj);
    // Ages every parked object by delta seconds and destroys those that reached the life time.
    void CheckOutTime(float delta);
    // Destroys everything parked, empties the pool and removes the check timer.
    void ClearAll();
    // True when the object is missing or has been destroyed.
    static bool IsDestroyed(engine::GameObject* obj);

    // The number of objects parked under a key (0 for an unknown key).
    std::size_t ParkedCount(const T& key) const;

    float m_LifeTime = 0.0f;
    std::int64_t m_TimerId = -1;
    // key -> parked objects, oldest first, and their ages in seconds (same length, same order).
    std::map<T, std::vector<engine::Ref<engine::GameObject>>> m_DeathList;
    std::map<T, std::vector<float>> m_TimeList;

private:
    void EnsureLists(const T& key);

    // The names of the parked objects, parallel to m_DeathList, for the log once one is gone.
    std::map<T, std::vector<std::string>> m_Names;
};

extern template class PoolManager<std::int32_t>;
extern template class PoolManager<std::string>;
