// The base of everything that lives in the scene tree, and weak handles to it.
//
// Every GameObject and Component is an Object with a 32-bit instance id, unique for the whole
// process (never reused, also across engines). Objects are owned by the scene tree of the current
// Engine; code that keeps one across frames keeps an engine::Ref, never a raw pointer.
//
// Thread: main thread only (the thread that created the Engine).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

class Engine;
class GameObject;
class Transform;

class Object;
namespace detail {
std::uint32_t HandleSlotOf(const Object& object);
}

class Object {
public:
    virtual ~Object() = default;

    // The process-wide unique id, 0 until the object is part of an engine (objects are registered
    // on creation, so game code never sees 0).
    std::int32_t InstanceId() const { return m_InstanceId; }

    // Destroys a GameObject (with its children and components) or removes a Component, at the end
    // of the current frame: the caller keeps running and the object stays usable until then (Refs
    // still read it). Then OnDisable (when enabled) and OnDestroy run and the memory is freed.
    // With delaySeconds > 0 the destroy happens at the end of the first frame whose game time
    // (Time::GameTime) has passed the delay. Null, or an already destroyed object, is ignored.
    // Destroying a Transform is refused with an error in the log (destroy its GameObject).
    static void Destroy(Object* object, float delaySeconds = 0.0f);

    // Keeps the root of object's hierarchy (the object itself when it is a root; for a Component,
    // its GameObject's root) across later scene loads.
    static void DontDestroyOnLoad(Object* object);

    // Clones a GameObject with its children and components (see Engine.h for the rules). The clone
    // is named original's name + "(Clone)", keeps original's active flag and layer, and is placed
    // under parent (as its last child) or, when parent is null, as a root of the active scene at
    // the original's world placement. Under a parent, worldPositionStays keeps the original's world
    // placement, otherwise its local values. Awake/OnEnable of the clone's components
    // run inside the call when the clone is active in the hierarchy. Returns the clone, owned by
    // the scene tree.
    static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                                   bool worldPositionStays = false);

    // True between the Destroy request being processed and the memory being freed; such objects
    // receive no more callbacks and Refs read them as none.
    bool IsDestroyed() const { return m_Destroyed; }

protected:
    Object() = default;
    // Copies carry no identity: a copy gets its own id when it is attached.
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }

private:
    friend class Engine;
    friend std::uint32_t detail::HandleSlotOf(const Object& object);
    std::int32_t m_InstanceId = 0;
    std::uint32_t m_HandleSlot = 0;
    bool m_Destroyed = false;
};

namespace detail {
// Looks a handle up in the current engine; nullptr when there is no engine or the slot has been
// reused or freed. Main thread only.
Object* ResolveHandle(std::uint32_t slot, std::int32_t instanceId);
}  // namespace detail

// A weak, generation-checked handle to a GameObject or Component. It reads as none (Get() returns
// nullptr, the bool conversion is false) once its object has been destroyed or when it was made
// from nullptr. Copyable, cheap (8 bytes), never owns. Main thread only.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: implicit like a pointer
    Ref(T* object) {        // NOLINT: implicit like a pointer
        if (object && object->InstanceId() != 0 && !object->IsDestroyed()) {
            m_Slot = detail::HandleSlotOf(*object);
            m_Id = object->InstanceId();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_Slot(other.m_Slot), m_Id(other.m_Id) {}  // NOLINT: upcast

    // The object, or nullptr once it is destroyed. The pointer is valid until the end of the frame.
    T* Get() const {
        if (m_Id == 0)
            return nullptr;
        return static_cast<T*>(detail::ResolveHandle(m_Slot, m_Id));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // The instance id the handle was made from (0 for none), also after the object is gone.
    std::int32_t Id() const { return m_Id; }
    void Reset() { *this = Ref(); }

    // Two handles are equal when they were made from the same object (or are both empty).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return m_Id == other.m_Id;
    }

private:
    template <class U>
    friend class Ref;
    std::uint32_t m_Slot = 0;
    std::int32_t m_Id = 0;
};

}  // namespace engine
