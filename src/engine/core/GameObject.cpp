/*
 * Holds the non-template half of GameObject. Creation, component attachment and activation are
 * handed to the Engine, while the layer check, the walks up the parent chain and message dispatch
 * work on the object's own fields. Find and SetActive ask for the current engine and cope with
 * there being none; the other engine calls go through Engine::Get().
 */
#include "engine/core/GameObject.h"

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Get().CreateObject(std::move(name), parent);
}

GameObject* GameObject::Find(std::string_view name) {
    Engine* e = Engine::Current();
    return e ? e->FindObject(name) : nullptr;
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer >= 0 && layer < 32)
        m_Layer = layer;
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->m_Parent)
        if (!o->m_ActiveSelf)
            return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (Engine* e = Engine::Current()) {
        e->SetActive(*this, active);
    } else {
        // With no current engine only the flag changes, and no component callbacks run.
        m_ActiveSelf = active;
    }
}

Scene& GameObject::GetScene() const {
    const GameObject* root = this;
    while (root->m_Parent)
        root = root->m_Parent;
    if (root->m_Scene)
        return *root->m_Scene;
    return Engine::Get().ActiveScene();  // a destroyed object waiting to be freed
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    return Engine::Get().Attach(*this, std::move(component));
}

std::vector<Component*> GameObject::Components() const {
    std::vector<Component*> out;
    for (const auto& c : m_Components)
        if (!c->m_DestroyRequested)
            out.push_back(c.get());
    return out;
}

bool GameObject::SendMessage(std::string_view method, const std::string& arg) {
    const std::string key(method);
    bool received = false;
    // Components() returns a separate list, so a method that adds components does not disturb this
    // loop, and the new ones are not called.
    for (Component* c : Components()) {
        // typeid of the dereferenced component gives its most derived type, so the lookup uses
        // that class and not a base.
        const ComponentType* type = ComponentRegistry::Instance().Find(std::type_index(typeid(*c)));
        if (!type)
            continue;
        auto it = type->methods.find(key);
        if (it == type->methods.end())
            continue;
        // Set before the call, so a method that throws still counts as having received the
        // message.
        received = true;
        auto fn = it->second;
        Engine::Guard(key.c_str(), *c, [&] { fn(*c, arg); });
    }
    if (!received)
        Log::Warning(fmt::format("SendMessage \"{}\" to \"{}\": no component has it", key, m_Name));
    return received;
}

}  // namespace engine
