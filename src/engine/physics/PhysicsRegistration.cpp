// The physics components' entries in the component registry (template names and fields).
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

// Enumerations as their names in templates.
template <class E, std::size_t N>
struct NamedEnumCodec {
    static constexpr bool kIsReference = false;
    using Names = std::array<std::pair<std::string_view, E>, N>;
    // Needs an exact match, case included: "Dynamic" is read, "dynamic" is not. On a value that is
    // not a string or a name not in the table it returns false and leaves out as it was.
    static bool Read(const Names& names, const nlohmann::json& j, E& out) {
        if (!j.is_string())
            return false;
        const auto& text = j.get_ref<const std::string&>();
        for (const auto& [name, value] : names)
            if (name == text) {
                out = value;
                return true;
            }
        return false;
    }
    // A value without a name in the table is written as null, which Read does not accept back.
    static nlohmann::json Write(const Names& names, E v) {
        for (const auto& [name, value] : names)
            if (value == v)
                return std::string(name);
        return nullptr;
    }
};

// The count must match the table. A new enumerator needs its name added and the 3 raised; a count
// larger than the table would add an entry with an empty name and the value 0.
template <>
struct FieldCodec<RigidbodyType2D> : NamedEnumCodec<RigidbodyType2D, 3> {
    static constexpr Names kNames{{{"Dynamic", RigidbodyType2D::Dynamic},
                                   {"Kinematic", RigidbodyType2D::Kinematic},
                                   {"Static", RigidbodyType2D::Static}}};
    static bool Read(const nlohmann::json& j, RigidbodyType2D& out, FieldContext*) {
        // The qualified call is needed because this Read hides the one in the base, which takes
        // the table as its first argument.
        return NamedEnumCodec::Read(kNames, j, out);
    }
    static nlohmann::json Write(const RigidbodyType2D& v, FieldContext*) {
        return NamedEnumCodec::Write(kNames, v);
    }
};

template <>
struct FieldCodec<CollisionDetectionMode2D> : NamedEnumCodec<CollisionDetectionMode2D, 2> {
    // These strings are what templates contain, so after renaming one, templates with the old name
    // no longer read.
    static constexpr Names kNames{{{"Discrete", CollisionDetectionMode2D::Discrete},
                                   {"Continuous", CollisionDetectionMode2D::Continuous}}};
    static bool Read(const nlohmann::json& j, CollisionDetectionMode2D& out, FieldContext*) {
        return NamedEnumCodec::Read(kNames, j, out);
    }
    static nlohmann::json Write(const CollisionDetectionMode2D& v, FieldContext*) {
        return NamedEnumCodec::Write(kNames, v);
    }
};

namespace {

// The members every collider shares.
struct ColliderMembers {
    // Member pointers taken from Collider2D once, in RegisterPhysicsComponents, and reused for
    // each collider type, so the helper below need not name the members itself.
    bool Collider2D::*isTrigger;
    Vector2 Collider2D::*offset;
    float Collider2D::*friction;
    float Collider2D::*bounciness;
};

// Adds the shared fields to the builder of one collider type. T must derive from Collider2D: the
// casts turn a pointer to a base member into a pointer to a member of T, the type being built.
template <class T>
void CommonColliderFields(TypeBuilder<T>& type, const ColliderMembers& m) {
    type.Field("isTrigger", static_cast<bool T::*>(m.isTrigger))
        .Field("offset", static_cast<Vector2 T::*>(m.offset))
        .Field("friction", static_cast<float T::*>(m.friction))
        .Field("bounciness", static_cast<float T::*>(m.bounciness));
}

}  // namespace

// Ties each template name to a component type and each field name to a member. The strings are
// independent of the C++ names, so a member can be renamed without touching templates, while
// changing a string changes what templates must say.
void RegisterPhysicsComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<Rigidbody2D>("Rigidbody2D")
        .Field("bodyType", &Rigidbody2D::m_BodyType)
        .Field("gravityScale", &Rigidbody2D::m_GravityScale)
        .Field("mass", &Rigidbody2D::m_Mass)
        .Field("freezeRotation", &Rigidbody2D::m_FreezeRotation)
        .Field("collisionDetection", &Rigidbody2D::m_CollisionDetection)
        .Field("velocity", &Rigidbody2D::m_Velocity);

    const ColliderMembers common{&Collider2D::m_IsTrigger, &Collider2D::m_Offset, &Collider2D::m_Friction,
                                 &Collider2D::m_Bounciness};
    // Held in a variable because CommonColliderFields takes the builder by non-const reference,
    // and the field peculiar to this shape is added afterwards.
    auto box = registry.Register<BoxCollider2D>("BoxCollider2D");
    CommonColliderFields(box, common);
    box.Field("size", &BoxCollider2D::m_Size);

    auto circle = registry.Register<CircleCollider2D>("CircleCollider2D");
    CommonColliderFields(circle, common);
    circle.Field("radius", &CircleCollider2D::m_Radius);

    auto edge = registry.Register<EdgeCollider2D>("EdgeCollider2D");
    CommonColliderFields(edge, common);
    edge.Field("points", &EdgeCollider2D::m_Points);
}

}  // namespace engine
