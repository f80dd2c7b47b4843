// GameObject: a named node of the scene tree holding a Transform, components and children.
//
// Ownership: the scene tree owns every GameObject (a root belongs to its Scene, a child to its
// parent); a GameObject owns its components and children. Create() and AddComponent() return raw
// pointers that stay valid until the end of the frame in which the object is destroyed; keep a
// Ref<GameObject> / Ref<T> across frames. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    // Creates an active object with a plain Transform as a root of the active scene, or as the last
    // child of parent. Needs a current Engine (throws std::logic_error without one).
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    // The first object active in the hierarchy with this name, searching every loaded scene (the
    // active one first, then the objects kept across loads) depth first in child order. A name with
    // slashes is a path from a root ("Canvas/normal"). nullptr when there is none.
    static GameObject* Find(std::string_view name);

    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    // The drawing/physics layer index, 0..31 (see Layers.h); out-of-range values are ignored.
    int Layer() const { return m_Layer; }
    void SetLayer(int layer);

    // The object's own active flag, and whether it and all its ancestors are active.
    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const;
    // Changes the active flag; Awake / OnEnable / OnDisable run inside the call for every component
    // below whose activity in the hierarchy changes (parents before children, components in order).
    void SetActive(bool active);

    Transform& GetTransform() const { return *m_Transform; }
    // The scene the object belongs to (the scene of its root).
    Scene& GetScene() const;

    // Adds a component constructed from args. Awake and OnEnable run inside the call when the
    // object is active in the hierarchy. Adding a Transform subclass replaces the current Transform
    // (the new one takes over the placement; Refs to the old Transform read as none). Returns
    // nullptr (error in the log) on an object already destroyed.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    // Adds an already made component (the registry's factories use this). Returns it.
    Component* AttachComponent(std::unique_ptr<Component> component);

    // The first component of type T (or derived from it) in order, destroyed ones excluded.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_Components)
            if (!c->m_DestroyRequested)
                if (auto* t = dynamic_cast<T*>(c.get()))
                    return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_Components)
            if (!c->m_DestroyRequested)
                if (auto* t = dynamic_cast<T*>(c.get()))
                    out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first; inactive objects are skipped unless
    // includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy())
            return nullptr;
        if (T* t = GetComponent<T>())
            return t;
        for (const auto& child : m_Children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->m_Parent)
            if (T* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }
    // Every component in order (the Transform first).
    std::vector<Component*> Components() const;

    // Calls the method registered under this name (ComponentRegistry) on every component of this
    // object that has one, with arg (methods without a parameter ignore it). Returns whether any
    // component received it; logs a warning when none did. Exceptions are logged like hooks.
    bool SendMessage(std::string_view method, const std::string& arg = {});

    // The parent object, or nullptr for a root.
    GameObject* Parent() const { return m_Parent; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return m_Children; }

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    GameObject() = default;

    std::string m_Name;
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_DestroyRequested = false;
    GameObject* m_Parent = nullptr;
    Scene* m_Scene = nullptr;  // set on roots only
    Transform* m_Transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::vector<std::unique_ptr<GameObject>> m_Children;
};

template <class T>
T* Component::GetComponent() const {
    return m_GameObject->GetComponent<T>();
}

}  // namespace engine
