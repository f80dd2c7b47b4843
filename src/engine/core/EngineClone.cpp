// Instantiate: deep copies of a GameObject through the component registry.
#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Carries references through serialised fields by instance id; the clone's remap step then points
// those inside the copied hierarchy at their counterparts.
class IdContext final : public FieldContext {
public:
    GameObject* ResolveObject(const nlohmann::json& reference) override {
        if (!reference.is_number_integer())
            return nullptr;
        // A JSON null and an id that ReferenceTo did not record in this same context both resolve
        // to none.
        auto it = m_Objects.find(reference.get<std::int64_t>());
        return it == m_Objects.end() ? nullptr : it->second;
    }
    nlohmann::json ReferenceTo(const GameObject* object) override {
        if (!object)
            return nullptr;
        // Serialising records the object here so that applying the fields can find it again; both
        // steps must share one context.
        m_Objects[object->InstanceId()] = const_cast<GameObject*>(object);
        return object->InstanceId();
    }

private:
    std::unordered_map<std::int64_t, GameObject*> m_Objects;
};

// A copy of one component through its registration, or nullptr when the type has none.
std::unique_ptr<Component> CopyComponent(const Component& source) {
    const ComponentType* type = ComponentRegistry::Instance().Find(std::type_index(typeid(source)));
    if (type && type->copy)
        return type->copy(source);
    if (type && type->create && !type->fields.empty()) {
        std::unique_ptr<Component> copy = type->create();
        IdContext context;
        // The inner SerialiseFields call finishes before ApplyFields starts, so the context
        // already holds the ids that ApplyFields looks up.
        type->ApplyFields(*copy, type->SerialiseFields(source, &context), &context);
        copy->SetEnabled(source.Enabled());
        return copy;
    }
    return nullptr;
}

}  // namespace

// Copies source and then its children, parent first, filling map with original-to-clone pairs and
// cloned with the components that need remapping. Awake and OnEnable do not run here: Clone runs
// them through Activate once the whole copy exists and its references are remapped.
GameObject* Engine::CloneTree(const GameObject& source, GameObject* parent, Scene* scene, CloneMap& map,
                              std::vector<Component*>& cloned) {
    auto object = std::unique_ptr<GameObject>(new GameObject());
    GameObject& o = *object;
    o.m_Name = source.m_Name;
    o.m_Layer = source.m_Layer;
    o.m_ActiveSelf = source.m_ActiveSelf;
    Register(o);
    map.m_Map[&source] = &o;

    std::unique_ptr<Component> transform = CopyComponent(*source.m_Transform);
    // The cast also fails on a null copy. The fallback copies just the Transform part of a
    // subclass, hence the warning in that case; a plain Transform takes this path silently.
    if (!dynamic_cast<Transform*>(transform.get())) {
        if (typeid(*source.m_Transform) != typeid(Transform))
            Log::Warning(fmt::format("Instantiate \"{}\": {} is not registered; a plain Transform is used",
                                     source.m_Name, source.m_Transform->TypeName()));
        transform = std::make_unique<Transform>(*source.m_Transform);
    }
    auto* t = static_cast<Transform*>(transform.get());
    t->m_GameObject = &o;
    // A plain Transform gets no Awake, so it is marked as already woken; a subclass stays unwoken
    // until Activate reaches it.
    t->m_Awoken = typeid(*t) == typeid(Transform);
    Register(*t);
    o.m_Transform = t;
    o.m_Components.push_back(std::move(transform));
    map.m_Map[source.m_Transform] = t;
    if (typeid(*t) != typeid(Transform)) {
        t->m_UpdateIndex = static_cast<std::uint32_t>(m_Updatables.size());
        m_Updatables.push_back(t);
        cloned.push_back(t);
    }

    // Index 0 is the Transform, which was copied above.
    for (std::size_t i = 1; i < source.m_Components.size(); ++i) {
        const Component& c = *source.m_Components[i];
        // A skipped component gets no map entry, so a reference to it from the clone still points
        // at the original.
        if (c.m_DestroyRequested || c.IsDestroyed())
            continue;
        std::unique_ptr<Component> copy = CopyComponent(c);
        if (!copy) {
            Log::Warning(fmt::format("Instantiate \"{}\": {} has no registered copy and is left out",
                                     source.m_Name, c.TypeName()));
            continue;
        }
        Component* raw = Attach(o, std::move(copy), false);
        map.m_Map[&c] = raw;
        cloned.push_back(raw);
    }
    GameObject* raw = object.get();
    Place(std::move(object), parent, scene);
    for (const auto& child : source.m_Children)
        if (!child->m_DestroyRequested && !child->IsDestroyed())
            CloneTree(*child, raw, nullptr, map, cloned);
    return raw;
}

GameObject* Engine::Clone(const GameObject& original, Transform* parent, bool worldPositionStays) {
    if (original.IsDestroyed()) {
        Log::Error(fmt::format("Instantiate: \"{}\" is destroyed", original.Name()));
        return nullptr;
    }
    GameObject* parentObject = parent ? &parent->GetGameObject() : nullptr;
    if (parentObject && parentObject->IsDestroyed())
        parentObject = nullptr;
    // The world pose is read before anything is copied, because the clone inherits only local
    // values.
    const Transform& source = original.GetTransform();
    const Vector3 position = source.Position();
    const Quaternion rotation = source.Rotation();

    CloneMap map;
    std::vector<Component*> cloned;
    GameObject* clone =
        CloneTree(original, parentObject, parentObject ? nullptr : m_ActiveScene.get(), map, cloned);
    clone->m_Name += "(Clone)";
    // Without a parent the copied local pose would be taken as a world pose. With no rotation or
    // scaling, an original at local x 1 under a parent at x 10 has world x 11, and the root clone
    // is set to 11, not left at 1.
    if (!parentObject || worldPositionStays) {
        clone->m_Transform->SetPosition(position);
        clone->m_Transform->SetRotation(rotation);
    }
    // Remapping waits for the complete tree, since a component may refer to a sibling or child
    // copied after it.
    for (Component* c : cloned) {
        if (const ComponentType* type = ComponentRegistry::Instance().Find(std::type_index(typeid(*c))))
            for (const auto& field : type->fields)
                if (field.remap)
                    field.remap(*c, map);
        Engine::Guard("RemapReferences", *c, [c, &map] { c->RemapReferences(map); });
    }
    // Awake and OnEnable run last, so they see remapped references and the final pose. An inactive
    // clone gets them when it is activated later.
    if (clone->ActiveInHierarchy())
        Activate(*clone);
    return clone;
}

}  // namespace engine
