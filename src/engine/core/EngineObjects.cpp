// The Engine's object management: creation, activation, reparenting, destroys and scene loads.
#include <algorithm>

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Caps the repeat loops of ProcessDestroys and TearDown, so callbacks that keep creating or
// destroying objects cannot hang the frame.
constexpr int kMaxRounds = 64;

// Compares the exact type, so a subclass of Transform is false here and takes part in callbacks
// and updates like other components.
bool IsPlainTransform(const Component& c) {
    return typeid(c) == typeid(Transform);
}

template <class Fn>
void Call(const char* hook, const Component& c, Fn&& fn) {
    Engine::Guard(hook, c, fn);
}

std::vector<GameObject*> ChildrenOf(const GameObject& object) {
    // A snapshot, because callbacks run during a walk may add, move or remove children and would
    // invalidate iterators into the real list. Destroyed objects stay in memory in the graveyard,
    // so the copied pointers can still be followed.
    std::vector<GameObject*> out;
    out.reserve(object.Children().size());
    for (const auto& child : object.Children())
        out.push_back(child.get());
    return out;
}

}  // namespace

// ---- creation -------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    GameObject* parentObject = parent ? &parent->GetGameObject() : nullptr;
    if (parentObject && parentObject->IsDestroyed()) {
        Log::Error(fmt::format("GameObject \"{}\": parent \"{}\" is destroyed; created as a root", name,
                               parentObject->Name()));
        parentObject = nullptr;
    }
    auto object = std::unique_ptr<GameObject>(new GameObject());
    object->m_Name = std::move(name);
    Register(*object);
    // The Transform is the first component of its object, and Attach relies on that position when
    // it replaces it. A plain one is marked woken and gets no entry in m_Updatables.
    auto transform = std::make_unique<Transform>();
    transform->m_GameObject = object.get();
    transform->m_Awoken = true;
    Register(*transform);
    object->m_Transform = transform.get();
    object->m_Components.push_back(std::move(transform));
    GameObject* raw = object.get();
    Place(std::move(object), parentObject, parentObject ? nullptr : m_ActiveScene.get());
    return raw;
}

// Takes ownership and links the object in one of two ways: a child has m_Parent and a null
// m_Scene, a root has m_Scene and a null m_Parent. Detach uses this to pick the owning list. scene
// must not be null when parent is.
void Engine::Place(std::unique_ptr<GameObject> object, GameObject* parent, Scene* scene) {
    GameObject& o = *object;
    if (parent) {
        o.m_Parent = parent;
        o.m_Scene = nullptr;
        parent->m_Children.push_back(std::move(object));
    } else {
        o.m_Parent = nullptr;
        o.m_Scene = scene;
        scene->m_Roots.push_back(std::move(object));
    }
}

// Takes ownership of component. A Transform replaces the owner's current one, and any other type
// is appended. The result is null for a null component or a destroyed owner, and in that second
// case the component is freed on return.
Component* Engine::Attach(GameObject& owner, std::unique_ptr<Component> component, bool runCallbacks) {
    if (!component)
        return nullptr;
    if (owner.IsDestroyed()) {
        Log::Error(fmt::format("AddComponent {} on \"{}\": the object is destroyed", component->TypeName(),
                               owner.Name()));
        return nullptr;
    }
    Component* raw = component.get();
    raw->m_GameObject = &owner;
    if (auto* transform = dynamic_cast<Transform*>(raw)) {
        Transform& old = *owner.m_Transform;
        NotifyDisable(old);
        // The entry is nulled instead of erased so that the indices held by other components stay
        // valid; FlushGraveyard compacts the list later.
        if (old.m_UpdateIndex < m_Updatables.size() && m_Updatables[old.m_UpdateIndex] == &old) {
            m_Updatables[old.m_UpdateIndex] = nullptr;
            ++m_NullUpdatables;
        }
        transform->m_LocalRotation = old.m_LocalRotation;
        transform->m_LocalScale = old.m_LocalScale;
        transform->m_Awoken = IsPlainTransform(*transform);
        Register(*transform);
        owner.m_Transform = transform;
        transform->SetLocalPosition(old.LocalPosition());  // through the subclass, once it is in place
        Unregister(old);
        // The old Transform is moved out before its place is overwritten, and lives on until
        // FlushGraveyard, so code still running inside it keeps valid memory.
        m_ComponentGraveyard.push_back(std::move(owner.m_Components.front()));
        owner.m_Components.front() = std::move(component);
        if (!IsPlainTransform(*transform)) {
            transform->m_UpdateIndex = static_cast<std::uint32_t>(m_Updatables.size());
            m_Updatables.push_back(transform);
            if (runCallbacks && owner.ActiveInHierarchy()) {
                transform->m_Awoken = true;
                Call("Awake", *transform, [transform] { transform->Awake(); });
                if (transform->m_Enabled && owner.ActiveInHierarchy())
                    NotifyEnable(*transform);
            }
        }
        return raw;
    }
    Register(*raw);
    // m_UpdateIndex is the component's position in m_Updatables. Appending keeps the list in
    // creation order, and the destroy code uses the index to clear the entry without a search.
    raw->m_UpdateIndex = static_cast<std::uint32_t>(m_Updatables.size());
    m_Updatables.push_back(raw);
    owner.m_Components.push_back(std::move(component));
    if (runCallbacks && owner.ActiveInHierarchy()) {
        // Set before the call so that an activation triggered from inside Awake does not run Awake
        // again. On an inactive owner both steps are left to Activate.
        raw->m_Awoken = true;
        Call("Awake", *raw, [raw] { raw->Awake(); });
        // Awake may have disabled or destroyed the component or deactivated its owner, so the
        // conditions are tested again.
        if (raw->m_Enabled && !raw->IsDestroyed() && owner.ActiveInHierarchy())
            NotifyEnable(*raw);
    }
    return raw;
}

// ---- activation -----------------------------------------------------------------------------

void Engine::NotifyEnable(Component& c) {
    // m_EnableNotified makes OnEnable and OnDisable alternate: a repeated enable is ignored until
    // NotifyDisable clears the flag. Setting it before the callback also covers nested calls.
    if (c.m_EnableNotified || c.IsDestroyed())
        return;
    c.m_EnableNotified = true;
    Call("OnEnable", c, [&c] { c.OnEnable(); });
    // Start is queued, not called. m_PendingStart keeps a component that is disabled and enabled
    // again before its Start from being queued twice.
    if (!c.m_Started && !c.m_PendingStart) {
        c.m_PendingStart = true;
        m_PendingStarts.emplace_back(&c);
    }
}

// Does nothing for a component whose OnEnable has not run, so callers may pass any component of a
// tree. Its tasks and routines are stopped before OnDisable is called.
void Engine::NotifyDisable(Component& c) {
    if (!c.m_EnableNotified)
        return;
    c.m_EnableNotified = false;
    StopTasksOf(c);
    StopRoutinesOf(c);
    Call("OnDisable", c, [&c] { c.OnDisable(); });
}

// Wakes and enables the components of the object, then those of its active children. The loop goes
// by index and rereads the size, because an Awake may add components; one added that way was
// already notified by Attach, and the flags make this visit harmless.
void Engine::Activate(GameObject& o) {
    for (std::size_t i = 0; i < o.m_Components.size(); ++i) {
        // An earlier callback may have deactivated or destroyed the object, in which case the rest
        // is abandoned.
        if (!o.ActiveInHierarchy() || o.IsDestroyed())
            return;
        Component* c = o.m_Components[i].get();
        if (c->IsDestroyed() || c->m_DestroyRequested)
            continue;
        if (!c->m_Awoken) {
            c->m_Awoken = true;
            Call("Awake", *c, [c] { c->Awake(); });
        }
        // A disabled component still gets its Awake above, but OnEnable waits for SetEnabled.
        if (c->m_Enabled && o.ActiveInHierarchy() && !IsPlainTransform(*c))
            NotifyEnable(*c);
    }
    for (GameObject* child : ChildrenOf(o)) {
        if (!o.ActiveInHierarchy())
            return;
        // The parent check drops children that a callback moved away after the snapshot was taken.
        if (child->m_ActiveSelf && child->m_Parent == &o)
            Activate(*child);
    }
}

// Mirror of Activate. Children that are inactive themselves are skipped, as their subtrees were
// already inactive.
void Engine::Deactivate(GameObject& o) {
    for (std::size_t i = 0; i < o.m_Components.size(); ++i)
        NotifyDisable(*o.m_Components[i]);
    for (GameObject* child : ChildrenOf(o))
        if (child->m_ActiveSelf && child->m_Parent == &o)
            Deactivate(*child);
}

void Engine::SetActive(GameObject& o, bool active) {
    if (o.IsDestroyed() || o.m_ActiveSelf == active)
        return;
    // Callbacks depend on the effective state, not on the flag. Activating a child of an inactive
    // parent gives false before and after, so just the flag is stored; Activate reads it when the
    // parent becomes active.
    const bool was = o.ActiveInHierarchy();
    o.m_ActiveSelf = active;
    const bool now = o.ActiveInHierarchy();
    if (was == now)
        return;
    if (now) {
        Activate(o);
    } else {
        Deactivate(o);
    }
}

void Engine::SetEnabled(Component& c, bool enabled) {
    if (c.m_Enabled == enabled)
        return;
    // The flag is stored even when the owner is inactive; Activate acts on it later.
    c.m_Enabled = enabled;
    if (c.IsDestroyed() || !c.m_GameObject->ActiveInHierarchy() || IsPlainTransform(c))
        return;
    if (enabled) {
        // This is reached when, during an activation, one component enables another that the walk
        // has not woken yet. Awake must still come before OnEnable, and it may disable the
        // component again, hence the second test of the flag.
        if (!c.m_Awoken) {
            c.m_Awoken = true;
            Call("Awake", c, [&c] { c.Awake(); });
        }
        if (c.m_Enabled)
            NotifyEnable(c);
    } else {
        NotifyDisable(c);
    }
}

// ---- tree -----------------------------------------------------------------------------------

std::unique_ptr<GameObject> Engine::Detach(GameObject& o) {
    // Unlinks the object and hands its ownership to the caller, who must place it again or put it
    // in the graveyard, or it is freed. The object must be linked when this is called, since the
    // search result is used unchecked. Erasing keeps the order of the siblings.
    auto& list = o.m_Parent ? o.m_Parent->m_Children : o.m_Scene->m_Roots;
    auto it = std::find_if(list.begin(), list.end(), [&o](const auto& p) { return p.get() == &o; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    o.m_Parent = nullptr;
    o.m_Scene = nullptr;
    return owned;
}

void Engine::Reparent(GameObject& o, GameObject* parent, bool worldPositionStays) {
    if (o.IsDestroyed())
        return;
    // A parent inside the object's own subtree would close a loop and cut the branch off from its
    // scene.
    if (parent && (parent->IsDestroyed() || parent->GetTransform().IsChildOf(o.GetTransform()))) {
        Log::Error(fmt::format("SetParent of \"{}\": \"{}\" is the object itself, below it or destroyed",
                               o.Name(), parent->Name()));
        return;
    }
    if (o.m_Parent == parent)
        return;
    Transform& t = o.GetTransform();
    const Vector3 position = t.Position();
    const Quaternion rotation = t.Rotation();
    const Vector3 scale = t.LossyScale();
    const bool was = o.ActiveInHierarchy();
    // Detach clears both the parent and the scene, so the scene, like the world pose and the
    // active state above, is read first. An object moved to no parent becomes a root of the scene
    // it was already in.
    Scene* scene = &o.GetScene();
    std::unique_ptr<GameObject> owned = Detach(o);
    Place(std::move(owned), parent, parent ? nullptr : scene);
    if (worldPositionStays) {
        t.SetPosition(position);
        t.SetRotation(rotation);
        const Vector3 parentScale = parent ? parent->GetTransform().LossyScale() : Vector3::One();
        // The local scale is the world scale divided by the parent's: 6 under a parent of 2 gives
        // 3. An axis where the parent's scale is 0 gets 0 instead of a division by zero.
        auto divide = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        t.m_LocalScale = {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                          divide(scale.z, parentScale.z)};
    }
    t.OnParentChanged();
    // Moving between an active and an inactive parent changes the effective state without touching
    // m_ActiveSelf, so callbacks are sent here.
    const bool now = o.ActiveInHierarchy();
    if (was != now) {
        if (now) {
            Activate(o);
        } else {
            Deactivate(o);
        }
    }
}

// Finds active objects only, in the active scene first and then in the kept one. A name with a
// slash inside is a path from a root: "/HUD/Bar/Icon" looks in roots called "HUD" for "Bar/Icon".
// A leading slash alone is just dropped, so "/HUD" matches at any depth.
GameObject* Engine::FindObject(std::string_view name) const {
    if (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    if (name.empty())
        return nullptr;
    const std::size_t slash = name.find('/');
    for (const Scene* scene : {m_ActiveScene.get(), m_KeptScene.get()}) {
        if (slash != std::string_view::npos) {
            const std::string_view rootName = name.substr(0, slash);
            for (const auto& root : scene->m_Roots) {
                if (root->m_Name != rootName)
                    continue;
                // Several roots may share a name, so a miss or an inactive match moves on to the
                // next one.
                Transform* found = root->GetTransform().Find(name.substr(slash + 1));
                if (found && found->GetGameObject().ActiveInHierarchy())
                    return &found->GetGameObject();
            }
            continue;
        }
        // depth first, skipping inactive subtrees (nothing below them is active)
        std::vector<GameObject*> stack;
        // Pushed in reverse so that the first root, and below it the first child, is popped first.
        for (auto it = scene->m_Roots.rbegin(); it != scene->m_Roots.rend(); ++it)
            stack.push_back(it->get());
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->m_ActiveSelf)
                continue;
            if (o->m_Name == name)
                return o;
            for (auto it = o->m_Children.rbegin(); it != o->m_Children.rend(); ++it)
                stack.push_back(it->get());
        }
    }
    return nullptr;
}

void Engine::KeepAcrossLoads(Object* object) {
    if (!object || object->IsDestroyed())
        return;
    GameObject* o = dynamic_cast<GameObject*>(object);
    if (!o)
        o = &static_cast<Component*>(object)->GetGameObject();
    // The whole tree moves, because only roots belong to a scene directly. LoadScene tears down
    // just the active scene, so what hangs in the kept scene survives it.
    GameObject& root = o->GetTransform().Root().GetGameObject();
    if (root.m_Scene == m_KeptScene.get())
        return;
    Place(Detach(root), nullptr, m_KeptScene.get());
}

// ---- destroy --------------------------------------------------------------------------------

void Engine::RequestDestroy(Object* object, float delaySeconds) {
    if (!object || object->IsDestroyed())
        return;
    // A delayed request does not set m_DestroyRequested, so an immediate destroy can still
    // overtake it; the stored Ref then reads none. The delay counts in game time.
    if (delaySeconds > 0.0f) {
        m_DelayedDestroys.push_back({Ref<Object>(object), m_GameTime + delaySeconds});
        return;
    }
    if (auto* o = dynamic_cast<GameObject*>(object)) {
        // The flag keeps an object from being queued twice and makes cloning and activation skip
        // what is about to go.
        if (o->m_DestroyRequested)
            return;
        o->m_DestroyRequested = true;
    } else {
        auto* c = static_cast<Component*>(object);
        if (c == &c->GetGameObject().GetTransform()) {
            Log::Error(fmt::format("Destroy: the Transform of \"{}\" cannot be destroyed; destroy the object",
                                   c->Name()));
            return;
        }
        if (c->m_DestroyRequested)
            return;
        c->m_DestroyRequested = true;
    }
    m_DestroyQueue.emplace_back(object);
}

void Engine::ProcessDestroys() {
    std::erase_if(m_DelayedDestroys, [this](const DelayedDestroy& d) {
        // The tolerance lets an entry fire on the frame it is due even if summing the frame times
        // rounded slightly low. Entries not yet due are dropped early when their target is already
        // gone.
        if (d.dueGameTime > m_GameTime + 1e-9)
            return !d.target;
        // With a delay of zero this appends to m_DestroyQueue and leaves the list being filtered
        // untouched. A null target is ignored.
        RequestDestroy(d.target.Get(), 0.0f);
        return true;
    });
    for (int round = 0; round < kMaxRounds && !m_DestroyQueue.empty(); ++round) {
        std::vector<Ref<Object>> batch;
        // Swapping lets callbacks queue further destroys without disturbing this loop; they are
        // handled in the next round. Whatever is left after the last round stays queued.
        batch.swap(m_DestroyQueue);
        for (const Ref<Object>& ref : batch) {
            Object* object = ref.Get();
            // The object may have gone with a parent destroyed earlier in the batch.
            if (!object)
                continue;
            if (auto* o = dynamic_cast<GameObject*>(object)) {
                DestroyNow(*o);
            } else {
                DestroyComponentNow(*static_cast<Component*>(object));
            }
        }
    }
}

// Unlike Deactivate this does not look at m_ActiveSelf; NotifyDisable itself skips components that
// are not enabled.
void Engine::DisableTree(GameObject& o) {
    for (std::size_t i = 0; i < o.m_Components.size(); ++i)
        NotifyDisable(*o.m_Components[i]);
    for (GameObject* child : ChildrenOf(o))
        DisableTree(*child);
}

// OnDestroy goes only to components that had their Awake. Nothing is unregistered yet, so the
// callbacks can still reach the rest of the tree through Refs.
void Engine::DestroyCallbacks(GameObject& o) {
    for (std::size_t i = 0; i < o.m_Components.size(); ++i) {
        Component* c = o.m_Components[i].get();
        if (c->m_Awoken && !c->IsDestroyed() && !IsPlainTransform(*c))
            Call("OnDestroy", *c, [c] { c->OnDestroy(); });
    }
    for (GameObject* child : ChildrenOf(o))
        DestroyCallbacks(*child);
}

// Unregisters the object, its components and its subtree but frees no memory. FlushGraveyard runs
// it again over objects already destroyed, which is why destroyed components are skipped.
void Engine::MarkDestroyed(GameObject& o) {
    for (auto& c : o.m_Components) {
        if (c->IsDestroyed())
            continue;
        // The entry is cleared only if it still holds this component.
        if (!IsPlainTransform(*c) && c->m_UpdateIndex < m_Updatables.size() &&
            m_Updatables[c->m_UpdateIndex] == c.get()) {
            m_Updatables[c->m_UpdateIndex] = nullptr;
            ++m_NullUpdatables;
        }
        Unregister(*c);
    }
    Unregister(o);
    for (auto& child : o.m_Children)
        MarkDestroyed(*child);
}

void Engine::DestroyNow(GameObject& o) {
    if (o.IsDestroyed())
        return;
    // The order matters: the whole tree is disabled before the first OnDestroy, and objects are
    // marked destroyed only after the last one. Detaching into the graveyard keeps the memory for
    // callers still on the stack.
    DisableTree(o);
    DestroyCallbacks(o);
    if (o.IsDestroyed())
        return;  // a callback loaded a scene meanwhile
    MarkDestroyed(o);
    m_Graveyard.push_back(Detach(o));
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.IsDestroyed())
        return;
    GameObject& o = c.GetGameObject();
    NotifyDisable(c);
    if (c.m_Awoken)
        Call("OnDestroy", c, [&c] { c.OnDestroy(); });
    // OnDestroy may have loaded a scene, which destroys the owner together with this component.
    if (c.IsDestroyed())
        return;
    if (c.m_UpdateIndex < m_Updatables.size() && m_Updatables[c.m_UpdateIndex] == &c) {
        m_Updatables[c.m_UpdateIndex] = nullptr;
        ++m_NullUpdatables;
    }
    Unregister(c);
    auto it = std::find_if(o.m_Components.begin(), o.m_Components.end(),
                           [&c](const auto& p) { return p.get() == &c; });
    if (it == o.m_Components.end())
        return;
    m_ComponentGraveyard.push_back(std::move(*it));
    o.m_Components.erase(it);
}

// Frees what was destroyed. It must run when no code of a destroyed object is still executing,
// which is why the destroy methods only fill the graveyards.
void Engine::FlushGraveyard() {
    // Such late additions are still registered, and freeing them that way would leave their slots
    // and update entries pointing at dead memory.
    for (auto& o : m_Graveyard)
        MarkDestroyed(*o);  // objects added under them meanwhile
    m_Graveyard.clear();
    m_ComponentGraveyard.clear();
    m_SceneGraveyard.clear();
    if (m_NullUpdatables > 0) {
        // Erasing keeps the creation order but shifts positions, so the indices are rewritten: in
        // A, null, B the index of B goes from 2 to 1.
        std::erase(m_Updatables, nullptr);
        for (std::size_t i = 0; i < m_Updatables.size(); ++i)
            m_Updatables[i]->m_UpdateIndex = static_cast<std::uint32_t>(i);
        m_NullUpdatables = 0;
    }
}

// ---- scenes ---------------------------------------------------------------------------------

void Engine::TearDown(Scene& scene) {
    // Callbacks may create new roots in the dying scene, so the work repeats until none remain or
    // the rounds run out. Separate passes disable all the roots before the first OnDestroy runs.
    for (int round = 0; round < kMaxRounds && !scene.m_Roots.empty(); ++round) {
        std::vector<GameObject*> roots;
        for (const auto& r : scene.m_Roots)
            roots.push_back(r.get());
        for (GameObject* r : roots)
            if (!r->IsDestroyed())
                DisableTree(*r);
        for (GameObject* r : roots)
            if (!r->IsDestroyed())
                DestroyCallbacks(*r);
        for (GameObject* r : roots) {
            // A callback may have moved the root to another scene or under a parent; m_Scene then
            // differs and the root is left where it is.
            if (r->IsDestroyed() || r->m_Scene != &scene)
                continue;
            MarkDestroyed(*r);
            m_Graveyard.push_back(Detach(*r));
        }
    }
}

void Engine::LoadScene(std::string_view name) {
    TearDown(*m_ActiveScene);
    // The old Scene object is kept until FlushGraveyard. The new one becomes active before its
    // builder runs, because CreateObject puts roots into the active scene.
    m_SceneGraveyard.push_back(std::move(m_ActiveScene));
    m_ActiveScene = std::make_unique<Scene>(std::string(name));
    SceneBuilder builder;
    if (auto it = m_SceneBuilders.find(std::string(name)); it != m_SceneBuilders.end()) {
        // The builder is copied, so replacing its registration while it runs does not destroy the
        // function being executed. The resolver is asked only for names without a registration.
        builder = it->second;
    } else if (m_SceneResolver) {
        builder = m_SceneResolver(name);
    }
    // A name with no builder leaves an empty scene active.
    if (!builder)
        return;
    // If the builder throws, the objects it made so far stay in the new scene, which remains
    // active.
    try {
        builder(*m_ActiveScene);
    } catch (const std::exception& e) {
        Log::Error(fmt::format("scene \"{}\": building it failed: {}", name, e.what()));
    } catch (...) {
        Log::Error(fmt::format("scene \"{}\": building it failed: unknown exception", name));
    }
}

void Engine::RegisterSceneBuilder(std::string name, SceneBuilder builder) {
    // Registering a name again replaces its earlier builder.
    m_SceneBuilders[std::move(name)] = std::move(builder);
}

void Engine::SetSceneResolver(SceneResolver resolver) {
    m_SceneResolver = std::move(resolver);
}

}  // namespace engine
