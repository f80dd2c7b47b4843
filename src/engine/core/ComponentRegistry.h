// ComponentRegistry: component types by name, for templates, scenes, Instantiate and messages.
//
// Each registered type has a name (the one templates use), a factory, an optional copy (used by
// Instantiate), bound fields that are read from and written to JSON, and methods callable by name
// (button handlers in templates, GameObject::SendMessage). Register every type once at start-up:
//
//     ComponentRegistry::Instance().Register<Mover>("Mover")
//         .Field("speed", &Mover::speed)
//         .Field("target", &Mover::target)       // Ref<GameObject> / Ref<SomeComponent>
//         .Method("OnClick", &Mover::OnClick)    // void() or void(const std::string&)
//         .Property("size", &Mover::Size, &Mover::SetSize)              // getter and setter
//         .EnumProperty("mode", &Mover::Mode, &Mover::SetMode, {{"Walk", Mode::Walk}, ...});
//
// JSON shapes of fields: bool, integers and floats as numbers, strings as strings; Vector2 and
// Vector3 as [x, y(, z)] (objects {"x":..,"y":..} are read too); Color as [r, g, b, a]; enums as
// their integer value (EnumProperty also reads and writes names);
// std::vector<V> as an array; a Ref as whatever the template's FieldContext resolves (null for none).
// A field of the wrong shape is skipped with a warning; the other fields still apply.
//
// Process-wide; registration and lookups on the main thread.
#pragma once

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace engine {

// Resolves object references while fields are applied (the template loader supplies one that
// understands its reference form, such as a path inside the template).
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // The object the JSON value refers to, or nullptr for none.
    virtual GameObject* ResolveObject(const nlohmann::json& reference) = 0;
    // The JSON value that refers to object (for serialising); null by default.
    virtual nlohmann::json ReferenceTo(const GameObject* object) {
        (void)object;
        return nullptr;
    }
};

// How one C++ field type is read from and written to JSON. Specialised below for the supported
// types; Read returns false (leaving the value alone) on a wrong shape.
template <class V, class = void>
struct FieldCodec;

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    // Empty when the type cannot be copied; Instantiate then rebuilds from the fields.
    std::function<std::unique_ptr<Component>(const Component&)> copy;
    struct BoundField {
        std::string name;
        std::function<bool(Component&, const nlohmann::json&, FieldContext*)> read;
        std::function<nlohmann::json(const Component&, FieldContext*)> write;
        std::function<void(Component&, const CloneMap&)> remap;  // Ref fields only
    };
    std::vector<BoundField> fields;
    std::unordered_map<std::string, std::function<void(Component&, const std::string&)>> methods;

    // Applies the members of a JSON object to the fields of the same names; unknown members are
    // ignored, wrong shapes are skipped with a warning naming type and field.
    void ApplyFields(Component& component, const nlohmann::json& fields, FieldContext* context) const;
    // The bound fields as one JSON object.
    nlohmann::json SerialiseFields(const Component& component, FieldContext* context) const;
};

// A call of a registered method, by name, on the component of a registered type on a target object,
// kept as data (not as a closure) so that a copy of the object holding it can be pointed at the
// clone's target (Remap). Template handlers are bound as persistent calls.
struct PersistentCall {
    Ref<GameObject> target;
    std::string component;  // registered type name
    std::string method;     // method name registered for that type

    // Calls the method with arg (methods without a parameter ignore it). Does nothing when the
    // target is gone; logs a warning when the component or method is missing. Returns whether the
    // method ran.
    bool Invoke(const std::string& arg = {}) const;
    void operator()() const { Invoke(); }
    void Remap(const CloneMap& map) { target = map.Remap(target); }
};

template <class T>
class TypeBuilder;

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    // Registers T under name (replacing an earlier registration of the name or the type) and
    // returns a builder to bind its fields and methods. T must be default-constructible.
    template <class T>
    TypeBuilder<T> Register(std::string name);

    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;

    // Creates a component of the named type on object and applies fields (an object or null) before
    // Awake runs. Returns nullptr (and logs an error) for an unknown name.
    Component* AddByName(GameObject& object, std::string_view name, const nlohmann::json& fields = nullptr,
                         FieldContext* context = nullptr) const;

    // Registers an entry built by hand.
    ComponentType& Add(ComponentType type);
    // Forgets every registration (tests).
    void Clear();

private:
    std::vector<std::unique_ptr<ComponentType>> m_Types;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : m_Type(type) {}

    // Binds member to the JSON member name.
    template <class V>
    TypeBuilder& Field(std::string name, V T::*member) {
        ComponentType::BoundField field;
        field.name = std::move(name);
        field.read = [member](Component& c, const nlohmann::json& j, FieldContext* ctx) {
            return FieldCodec<V>::Read(j, static_cast<T&>(c).*member, ctx);
        };
        field.write = [member](const Component& c, FieldContext* ctx) {
            return FieldCodec<V>::Write(static_cast<const T&>(c).*member, ctx);
        };
        if constexpr (FieldCodec<V>::kIsReference) {
            field.remap = [member](Component& c, const CloneMap& map) {
                auto& value = static_cast<T&>(c).*member;
                FieldCodec<V>::Remap(value, map);
            };
        }
        m_Type.fields.push_back(std::move(field));
        return *this;
    }

    // Binds a value read through getter and written through setter (member functions or callables
    // taking the component), for members that are not plain fields, such as a RectTransform's
    // anchors. The value type is what the getter returns.
    template <class Get, class Set>
    TypeBuilder& Property(std::string name, Get getter, Set setter) {
        using V = std::decay_t<std::invoke_result_t<Get&, const T&>>;
        ComponentType::BoundField field;
        field.name = std::move(name);
        field.read = [setter](Component& c, const nlohmann::json& j, FieldContext* ctx) {
            V value{};
            if (!FieldCodec<V>::Read(j, value, ctx))
                return false;
            std::invoke(setter, static_cast<T&>(c), value);
            return true;
        };
        field.write = [getter](const Component& c, FieldContext* ctx) {
            return FieldCodec<V>::Write(std::invoke(getter, static_cast<const T&>(c)), ctx);
        };
        m_Type.fields.push_back(std::move(field));
        return *this;
    }

    // An enum value through getter and setter, read from one of the names (or the integer value)
    // and written as its name.
    template <class E, class Get, class Set>
    TypeBuilder& EnumProperty(std::string name, Get getter, Set setter,
                              std::vector<std::pair<std::string, E>> names) {
        static_assert(std::is_enum_v<E>, "EnumProperty needs an enum type");
        auto table = std::make_shared<const std::vector<std::pair<std::string, E>>>(std::move(names));
        ComponentType::BoundField field;
        field.name = std::move(name);
        field.read = [setter, table](Component& c, const nlohmann::json& j, FieldContext* ctx) {
            E value{};
            if (j.is_string()) {
                const auto& text = j.get_ref<const std::string&>();
                auto it = std::find_if(table->begin(), table->end(),
                                       [&](const auto& e) { return e.first == text; });
                if (it == table->end())
                    return false;
                value = it->second;
            } else if (!FieldCodec<E>::Read(j, value, ctx)) {
                return false;
            }
            std::invoke(setter, static_cast<T&>(c), value);
            return true;
        };
        field.write = [getter, table](const Component& c, FieldContext* ctx) -> nlohmann::json {
            const E value = std::invoke(getter, static_cast<const T&>(c));
            for (const auto& [text, e] : *table)
                if (e == value)
                    return text;
            return FieldCodec<E>::Write(value, ctx);
        };
        m_Type.fields.push_back(std::move(field));
        return *this;
    }

    // Binds a method callable by name (void() or void(const std::string&)).
    TypeBuilder& Method(std::string name, void (T::*method)()) {
        m_Type.methods[std::move(name)] = [method](Component& c, const std::string&) {
            (static_cast<T&>(c).*method)();
        };
        return *this;
    }
    TypeBuilder& Method(std::string name, void (T::*method)(const std::string&)) {
        m_Type.methods[std::move(name)] = [method](Component& c, const std::string& arg) {
            (static_cast<T&>(c).*method)(arg);
        };
        return *this;
    }

private:
    ComponentType& m_Type;
};

template <class T>
TypeBuilder<T> ComponentRegistry::Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "Register needs a Component type");
    ComponentType type;
    type.name = std::move(name);
    type.type = typeid(T);
    type.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    if constexpr (std::is_copy_constructible_v<T>) {
        type.copy = [](const Component& source) {
            return std::unique_ptr<Component>(std::make_unique<T>(static_cast<const T&>(source)));
        };
    }
    return TypeBuilder<T>(Add(std::move(type)));
}

// ---- field codecs -------------------------------------------------------------------------

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_arithmetic_v<V>>> {
    static constexpr bool kIsReference = false;
    static bool Read(const nlohmann::json& j, V& out, FieldContext*) {
        if constexpr (std::is_same_v<V, bool>) {
            if (!j.is_boolean())
                return false;
            out = j.get<bool>();
        } else if constexpr (std::is_integral_v<V>) {
            if (!j.is_number_integer())
                return false;
            if (j.is_number_unsigned()) {
                auto u = j.get<std::uint64_t>();
                if (u > static_cast<std::uint64_t>(std::numeric_limits<V>::max()))
                    return false;
                out = static_cast<V>(u);
            } else {
                auto s = j.get<std::int64_t>();
                if (s < static_cast<std::int64_t>(std::numeric_limits<V>::min()))
                    return false;
                if (s > 0 &&
                    static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(std::numeric_limits<V>::max()))
                    return false;
                out = static_cast<V>(s);
            }
        } else {
            if (!j.is_number())
                return false;
            out = j.get<V>();
        }
        return true;
    }
    static nlohmann::json Write(const V& v, FieldContext*) { return v; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr bool kIsReference = false;
    using Underlying = std::underlying_type_t<E>;
    static bool Read(const nlohmann::json& j, E& out, FieldContext* ctx) {
        Underlying value{};
        if (!FieldCodec<Underlying>::Read(j, value, ctx))
            return false;
        out = static_cast<E>(value);
        return true;
    }
    static nlohmann::json Write(const E& v, FieldContext*) { return static_cast<Underlying>(v); }
};

template <>
struct FieldCodec<std::string> {
    static constexpr bool kIsReference = false;
    static bool Read(const nlohmann::json& j, std::string& out, FieldContext*) {
        if (!j.is_string())
            return false;
        out = j.get<std::string>();
        return true;
    }
    static nlohmann::json Write(const std::string& v, FieldContext*) { return v; }
};

namespace detail {
// Reads n floats from [a, b, ...] or from {"x":..} style objects with the given member names.
bool ReadFloats(const nlohmann::json& j, float* out, int n, const char* const* names);
}  // namespace detail

template <>
struct FieldCodec<Vector2> {
    static constexpr bool kIsReference = false;
    static bool Read(const nlohmann::json& j, Vector2& out, FieldContext*) {
        static const char* const names[] = {"x", "y"};
        float v[2];
        if (!detail::ReadFloats(j, v, 2, names))
            return false;
        out = {v[0], v[1]};
        return true;
    }
    static nlohmann::json Write(const Vector2& v, FieldContext*) { return {v.x, v.y}; }
};

template <>
struct FieldCodec<Vector3> {
    static constexpr bool kIsReference = false;
    static bool Read(const nlohmann::json& j, Vector3& out, FieldContext*) {
        static const char* const names[] = {"x", "y", "z"};
        float v[3] = {0, 0, 0};
        if (j.is_array() && j.size() == 2) {
            if (!detail::ReadFloats(j, v, 2, names))
                return false;
        } else if (!detail::ReadFloats(j, v, 3, names)) {
            return false;
        }
        out = {v[0], v[1], v[2]};
        return true;
    }
    static nlohmann::json Write(const Vector3& v, FieldContext*) { return {v.x, v.y, v.z}; }
};

template <>
struct FieldCodec<Color> {
    static constexpr bool kIsReference = false;
    static bool Read(const nlohmann::json& j, Color& out, FieldContext*) {
        static const char* const names[] = {"r", "g", "b", "a"};
        float v[4] = {1, 1, 1, 1};
        if (j.is_array() && j.size() == 3) {
            if (!detail::ReadFloats(j, v, 3, names))
                return false;
        } else if (!detail::ReadFloats(j, v, 4, names)) {
            return false;
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    static nlohmann::json Write(const Color& v, FieldContext*) { return {v.r, v.g, v.b, v.a}; }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static constexpr bool kIsReference = FieldCodec<E>::kIsReference;
    static bool Read(const nlohmann::json& j, std::vector<E>& out, FieldContext* ctx) {
        if (!j.is_array())
            return false;
        std::vector<E> values(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!FieldCodec<E>::Read(j[i], values[i], ctx))
                return false;
        out = std::move(values);
        return true;
    }
    static nlohmann::json Write(const std::vector<E>& v, FieldContext* ctx) {
        nlohmann::json out = nlohmann::json::array();
        for (const E& e : v)
            out.push_back(FieldCodec<E>::Write(e, ctx));
        return out;
    }
    static void Remap(std::vector<E>& v, const CloneMap& map) {
        if constexpr (kIsReference)
            for (E& e : v)
                FieldCodec<E>::Remap(e, map);
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr bool kIsReference = true;
    static bool Read(const nlohmann::json& j, Ref<T>& out, FieldContext* ctx) {
        if (j.is_null()) {
            out.Reset();
            return true;
        }
        if (!ctx)
            return false;
        GameObject* object = ctx->ResolveObject(j);
        if (!object)
            return false;
        if constexpr (std::is_same_v<T, GameObject>) {
            out = Ref<T>(object);
        } else {
            T* component = object->GetComponent<T>();
            if (!component)
                return false;
            out = Ref<T>(component);
        }
        return true;
    }
    static nlohmann::json Write(const Ref<T>& v, FieldContext* ctx) {
        T* target = v.Get();
        if (!target || !ctx)
            return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return ctx->ReferenceTo(target);
        } else {
            return ctx->ReferenceTo(&target->GetGameObject());
        }
    }
    static void Remap(Ref<T>& v, const CloneMap& map) { v = map.Remap(v); }
};

}  // namespace engine
