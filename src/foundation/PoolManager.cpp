/*
 * Parks game objects that are out of use, by key, and hands them out again instead of loading new
 * ones. SetObjectDead parks an object, GetObject takes the oldest parked one or loads a fresh one,
 * and a repeating timer has CheckOutTime destroy those parked too long. Three lists per key run in
 * parallel: position i in each describes the same object, so an insertion or removal must touch
 * all three.
 */
#include "foundation/PoolManager.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"

// The layer is looked up again, and made if missing, once the cached reference no longer gives an
// object.
engine::GameObject* FindDeathLayer() {
    static engine::Ref<engine::GameObject> cached;
    if (engine::GameObject* layer = cached.Get()) {
        return layer;
    }
    engine::GameObject* layer = engine::GameObject::Find("DeathLayer");
    if (layer == nullptr) {
        layer = engine::GameObject::Create("DeathLayer");
    }
    cached = layer;
    return layer;
}

template <class T>
PoolManager<T>::PoolManager(float lifeTime, float checkTime) : m_LifeTime(lifeTime) {
    // The callback holds a bare `this`, so the timer must be removed before the pool goes. The
    // interval is also passed as the time to add to each age.
    m_TimerId =
        GlobalManager::TimerInterval().Add(0.0f, checkTime, [this, checkTime] { CheckOutTime(checkTime); });
}

template <class T>
PoolManager<T>::~PoolManager() {
    // -1 means ClearAll has already removed the timer.
    if (m_TimerId != -1) {
        GlobalManager::TimerInterval().Remove(m_TimerId);
    }
}

template <class T>
void PoolManager<T>::EnsureLists(const T& key) {
    // Indexing a map creates the missing entry, so the three maps have the same keys.
    m_DeathList[key];
    m_TimeList[key];
    m_Names[key];
}

template <class T>
void PoolManager<T>::GetObject(const T& key, const std::string& path, ObjectAction action) {
    EnsureLists(key);
    auto& objects = m_DeathList[key];
    auto& ages = m_TimeList[key];
    auto& names = m_Names[key];
    while (!objects.empty()) {
        engine::GameObject* obj = objects.front().Get();
        // Copied before the entry is erased; if the object was destroyed while parked, this is the
        // only name left for the log.
        const std::string name = names.front();
        // The entry leaves the lists before `action` runs, so a callback that uses the pool cannot
        // be given the same object.
        objects.erase(objects.begin());
        ages.erase(ages.begin());
        names.erase(names.begin());
        if (obj == nullptr) {
            engine::Log::Error("pool object lose reference,name=" + name);
            continue;
        }
        obj->SetActive(true);
        if (action) {
            action(obj);
        }
        return;
    }
    // The callback may come in a later frame, after this pool is gone: it touches nothing of it.
    LoadManager::CreateInstanceAutoRelease(path, [path, action = std::move(action)](engine::GameObject* obj) {
        if (obj == nullptr) {
            engine::Log::Error("pool: cannot make an object from " + path);
            return;
        }
        obj->SetActive(true);
        if (action) {
            action(obj);
        }
    });
}

template <class T>
void PoolManager<T>::SetObjectDead(const T& key, engine::GameObject* obj) {
    if (IsDestroyed(obj)) {
        engine::Log::Error("pool object lose reference");
        return;
    }
    EnsureLists(key);
    obj->GetTransform().SetParent(&FindDeathLayer()->GetTransform());
    obj->SetActive(false);
    m_DeathList[key].emplace_back(obj);
    m_TimeList[key].push_back(0.0f);
    m_Names[key].push_back(obj->Name());
}

template <class T>
void PoolManager<T>::CheckOutTime(float delta) {
    std::vector<T> keys;
    for (const auto& entry : m_TimeList) {
        keys.push_back(entry.first);
    }
    for (const T& key : keys) {
        auto& ages = m_TimeList[key];
        // New entries go to the back with age 0 and all ages grow by the same step, so the expired
        // ones are at the front and a count is enough. With a life time of 10 and checks every 4,
        // the ages run 4, 8, 12 and the object goes at the third check.
        std::size_t expired = 0;
        for (float& age : ages) {
            age += delta;
            expired += age >= m_LifeTime ? 1 : 0;
        }
        auto& objects = m_DeathList[key];
        auto& names = m_Names[key];
        expired = std::min(expired, objects.size());
        for (std::size_t i = 0; i < expired; ++i) {
            engine::Object::Destroy(objects[i].Get());
        }
        objects.erase(objects.begin(), objects.begin() + static_cast<std::ptrdiff_t>(expired));
        ages.erase(ages.begin(), ages.begin() + static_cast<std::ptrdiff_t>(expired));
        names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(expired));
    }
}

template <class T>
void PoolManager<T>::ClearAll() {
    // The timer is removed below and not started again, so objects parked after this call no
    // longer age.
    m_LifeTime = 0.0f;
    for (auto& [key, objects] : m_DeathList) {
        for (const auto& obj : objects) {
            engine::Object::Destroy(obj.Get());
        }
    }
    m_DeathList.clear();
    m_TimeList.clear();
    m_Names.clear();
    if (m_TimerId != -1) {
        GlobalManager::TimerInterval().Remove(m_TimerId);
        m_TimerId = -1;
    }
}

template <class T>
bool PoolManager<T>::IsDestroyed(engine::GameObject* obj) {
    return obj == nullptr || obj->IsDestroyed();
}

template <class T>
std::size_t PoolManager<T>::ParkedCount(const T& key) const {
    // Uses find because indexing would add an entry, which a const method cannot do. Objects
    // destroyed while parked still count until their entry is removed.
    const auto it = m_DeathList.find(key);
    return it == m_DeathList.end() ? 0 : it->second.size();
}

// The member bodies are in this source file, so a pool with another key type needs its own line
// here to link.
template class PoolManager<std::int32_t>;
template class PoolManager<std::string>;
