/*
 * Holds the table of component types and uses it to create components, move their fields to and
 * from JSON, and call their methods by name. AddByName finds an entry, runs its factory, applies
 * the fields and attaches the result to the object; PersistentCall::Invoke goes from a stored name
 * to a live component instead. Transform is registered by this code itself, both on first use and
 * after Clear, so its entry is there without any start-up registration.
 */
#include "engine/core/ComponentRegistry.h"

#include <fmt/format.h>

namespace engine {
namespace {

// Transform's placement as serialised fields (its members are private, so bound by hand).
ComponentType TransformType() {
    ComponentType type;
    type.name = "Transform";
    type.type = typeid(Transform);
    type.create = [] { return std::unique_ptr<Component>(std::make_unique<Transform>()); };
    type.copy = [](const Component& source) {
        return std::unique_ptr<Component>(std::make_unique<Transform>(static_cast<const Transform&>(source)));
    };
    // The closures stored in the field outlive this function, so they capture the member pointers
    // by value; only bind itself, which is used just below, refers to the local type.
    auto bind = [&type](const char* name, Vector3 (Transform::*get)() const,
                        void (Transform::*set)(Vector3)) {
        ComponentType::BoundField field;
        field.name = name;
        field.read = [set](Component& c, const nlohmann::json& j, FieldContext* ctx) {
            Vector3 v;
            // Reads into a local first, so the setter runs only for a well-formed value and a bad
            // one leaves the transform as it was.
            if (!FieldCodec<Vector3>::Read(j, v, ctx))
                return false;
            (static_cast<Transform&>(c).*set)(v);
            return true;
        };
        field.write = [get](const Component& c, FieldContext* ctx) {
            return FieldCodec<Vector3>::Write((static_cast<const Transform&>(c).*get)(), ctx);
        };
        type.fields.push_back(std::move(field));
    };
    bind("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition);
    bind("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles);
    bind("localScale", &Transform::LocalScale, &Transform::SetLocalScale);
    return type;
}

}  // namespace

namespace detail {
// Fills out from an array of exactly n numbers or from an object with the given member names.
// Callers that accept partial objects fill out with defaults beforehand: for a Color, {"r": 0.5}
// gives 0.5, 1, 1, 1. A failure may come after some elements were written, as with [1, "a"], so
// callers pass a temporary array and copy it only on success.
bool ReadFloats(const nlohmann::json& j, float* out, int n, const char* const* names) {
    if (j.is_array()) {
        if (j.size() != static_cast<std::size_t>(n))
            return false;
        for (int i = 0; i < n; ++i) {
            if (!j[i].is_number())
                return false;
            out[i] = j[i].get<float>();
        }
        return true;
    }
    if (!j.is_object())
        return false;
    for (int i = 0; i < n; ++i) {
        auto it = j.find(names[i]);
        if (it == j.end())
            continue;  // a missing member keeps its default
        if (!it->is_number())
            return false;
        out[i] = it->get<float>();
    }
    return true;
}
}  // namespace detail

void ComponentType::ApplyFields(Component& component, const nlohmann::json& values,
                                FieldContext* context) const {
    if (values.is_null())
        return;
    if (!values.is_object()) {
        Log::Warning(fmt::format("{}: fields must be a JSON object, got {}", name, values.type_name()));
        return;
    }
    // Goes through the bound fields, not the JSON members, so setters run in the order of
    // registration whatever the order in the document.
    for (const BoundField& field : fields) {
        auto it = values.find(field.name);
        if (it == values.end())
            continue;
        if (!field.read(component, *it, context))
            Log::Warning(
                fmt::format("{}: field \"{}\" has the wrong shape and is skipped", name, field.name));
    }
}

nlohmann::json ComponentType::SerialiseFields(const Component& component, FieldContext* context) const {
    // Starts as an object so that a type without fields gives {} and not null.
    nlohmann::json out = nlohmann::json::object();
    for (const BoundField& field : fields)
        out[field.name] = field.write(component, context);
    return out;
}

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry* registry = [] {
        auto* r = new ComponentRegistry();
        // Adds through r, because calling Instance() here would re-enter the initialisation of the
        // same static.
        r->Add(TransformType());
        return r;
    }();
    return *registry;
}

ComponentType& ComponentRegistry::Add(ComponentType type) {
    // Matching on either key can remove two entries: with A bound to X and B bound to Y, adding A
    // for Y drops both. This keeps names and types unique, so each Find has at most one match.
    // Pointers to the dropped entries become invalid.
    std::erase_if(m_Types, [&type](const auto& t) { return t->name == type.name || t->type == type.type; });
    m_Types.push_back(std::make_unique<ComponentType>(std::move(type)));
    // Entries are held by unique_ptr, so this reference survives growth of the vector; TypeBuilder
    // keeps it while binding fields.
    return *m_Types.back();
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    for (const auto& t : m_Types)
        if (t->name == name)
            return t.get();
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    for (const auto& t : m_Types)
        if (t->type == type)
            return t.get();
    return nullptr;
}

Component* ComponentRegistry::AddByName(GameObject& object, std::string_view name,
                                        const nlohmann::json& fields, FieldContext* context) const {
    const ComponentType* type = Find(name);
    if (!type || !type->create) {
        Log::Error(fmt::format("AddComponent \"{}\" on \"{}\": no component type of that name", name,
                               object.Name()));
        return nullptr;
    }
    std::unique_ptr<Component> component = type->create();
    // Must be known before the move below, which gives up the component. The cast also accepts
    // classes derived from Transform.
    const bool isTransform = dynamic_cast<Transform*>(component.get()) != nullptr;
    if (!isTransform)
        type->ApplyFields(*component, fields, context);  // before Awake
    Component* added = object.AttachComponent(std::move(component));
    if (added && isTransform)
        type->ApplyFields(*added, fields, context);  // after taking over the placement
    return added;
}

bool PersistentCall::Invoke(const std::string& arg) const {
    GameObject* object = target.Get();
    const ComponentType* registered = ComponentRegistry::Instance().Find(component);
    if (!object || !registered)
        return false;
    Component* found = nullptr;
    for (Component* c : object->Components()) {
        // Compares exact types, so a subclass of the registered type does not match; of several
        // matching components the first one gets the call.
        if (std::type_index(typeid(*c)) == registered->type) {
            found = c;
            break;
        }
    }
    auto it = registered->methods.find(method);
    if (!found || it == registered->methods.end()) {
        Log::Warning(fmt::format("handler {}.{} not found on {}", component, method, object->Name()));
        return false;
    }
    it->second(*found, arg);
    return true;
}

void ComponentRegistry::Clear() {
    m_Types.clear();
    // Instance() adds Transform only once, when the registry is created, so it has to be put back
    // here.
    Add(TransformType());
}

}  // namespace engine
