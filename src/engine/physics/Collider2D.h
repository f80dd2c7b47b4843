// 2-D colliders: the shapes of the physics (box, circle, edge chain), on the object of a
// Rigidbody2D, on its children (a compound body), or on their own (static).
//
// A collider's shape is given in its object's local space (offset and size in local units) and
// follows the object's world placement: position, rotation and scale of the whole parent chain,
// mirroring included (an object turned 180 degrees about y mirrors its colliders in x). The body a
// collider belongs to is the nearest Rigidbody2D on the object or above it; when that Rigidbody2D
// is disabled the collider is out of the world too; with none at all the collider forms a static
// body of its own. What changes through the physics components (a setter, a collider or body enabled
// or disabled) reaches the physics at the next fixed step or query; a move of a Transform or a change
// of layer at the next fixed step (or at Physics2D::SyncTransforms).
//
// A trigger (isTrigger) collider is a sensor: it does not push, it reports Trigger callbacks
// (Collision2D.h). Material: friction (0.4 by default) and bounciness (0, no bounce; 1 keeps the
// speed), mixed per pair as Box2D does (friction: square root of the product; bounciness: the larger
// of the two).
//
// Shapes too small for the physics (a box side or the edge between two points under 0.005 world
// units, a radius under 0.0025, any value not finite) are left out of the world with one warning;
// the collider is then inert, its Bounds still follow the Transform.
//
// Template fields, all shapes: "isTrigger", "offset" [x, y], "friction", "bounciness";
// BoxCollider2D: "size" [w, h]; CircleCollider2D: "radius"; EdgeCollider2D: "points" [[x, y], ...].
//
// Thread: main thread only. Lifetime: the collider is in the world while it is enabled and its
// object is active.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;
class b2Fixture;

namespace engine {

class Rigidbody2D;

namespace physics_detail {
class PhysicsWorld;
struct Placement;
struct Geometry;
}  // namespace physics_detail

// An axis-aligned box in world units.
struct Bounds2D {
    Vector2 min;
    Vector2 max;
    Vector2 Center() const { return (min + max) * 0.5f; }
    Vector2 Size() const { return max - min; }
    Vector2 Extents() const { return (max - min) * 0.5f; }
};

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool IsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    // Offset of the shape in the object's local space.
    Vector2 Offset() const { return m_Offset; }
    void SetOffset(Vector2 offset);
    float Friction() const { return m_Friction; }
    void SetFriction(float friction);
    float Bounciness() const { return m_Bounciness; }
    void SetBounciness(float bounciness);

    // The Rigidbody2D the collider belongs to (the nearest enabled one on its object or above), or
    // nullptr for a static collider.
    Rigidbody2D* AttachedRigidbody() const;

    // The world-space box around the shape as the Transforms place it now (exact for boxes, edges
    // and circles; no collision skin).
    Bounds2D Bounds() const;

    // Whether the collider takes part in the physics now (in the world with a valid shape).
    bool IsInWorld() const { return !m_Fixtures.empty(); }

protected:
    Collider2D() = default;
    Collider2D(const Collider2D& other);
    Collider2D& operator=(const Collider2D&) = delete;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Tells the world that the shape changed.
    void MarkChanged();
    // Puts material values that came in through the template fields back in range (warning once).
    void Sanitize();

    // The shape in world space for the given placement of the collider's object.
    virtual void WorldGeometry(const physics_detail::Placement& placement,
                               physics_detail::Geometry& out) const = 0;

private:
    friend class physics_detail::PhysicsWorld;
    friend void RegisterPhysicsComponents();

    bool m_IsTrigger = false;
    Vector2 m_Offset;
    float m_Friction = 0.4f;
    float m_Bounciness = 0.0f;

    // World state, owned by the world while the collider is enabled.
    std::shared_ptr<physics_detail::PhysicsWorld> m_World;
    std::vector<b2Fixture*> m_Fixtures;  // one, or one per segment of an edge chain
    b2Body* m_OwnBody = nullptr;         // the static body of a collider without a Rigidbody2D
    Rigidbody2D* m_Attached = nullptr;   // whose body holds m_Fixtures (nullptr: m_OwnBody)
    std::uint64_t m_Order = 0;           // registration order in the world
    int m_Layer = 0;                     // the layer the fixture was filtered with
    bool m_Changed = true;               // fields changed since the fixture was built
    bool m_HasPlacement = false;
    Vector3 m_PlacedPosition;  // the object's placement when last checked
    Quaternion m_PlacedRotation;
    Vector3 m_PlacedScale;
    std::shared_ptr<physics_detail::Geometry> m_Built;  // body-local geometry of m_Fixtures
    bool m_Warned = false;
};

class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() = default;
    BoxCollider2D(const BoxCollider2D&) = default;

    // Width and height in the object's local units (1 x 1 by default).
    Vector2 Size() const { return m_Size; }
    void SetSize(Vector2 size);

protected:
    void WorldGeometry(const physics_detail::Placement& placement,
                       physics_detail::Geometry& out) const override;

private:
    friend void RegisterPhysicsComponents();
    Vector2 m_Size{1.0f, 1.0f};
};

class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() = default;
    CircleCollider2D(const CircleCollider2D&) = default;

    // Radius in local units (0.5 by default); the world radius scales with the larger of the
    // object's x and y scale.
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);

protected:
    void WorldGeometry(const physics_detail::Placement& placement,
                       physics_detail::Geometry& out) const override;

private:
    friend void RegisterPhysicsComponents();
    float m_Radius = 0.5f;
};

// An open chain of segments through the points (at least two); each segment collides on both sides
// (a contact with several segments of one chain is one contact). Points closer than 0.005 world
// units to the previous one are dropped.
class EdgeCollider2D : public Collider2D {
public:
    EdgeCollider2D() = default;
    EdgeCollider2D(const EdgeCollider2D&) = default;

    // The points in local units ((-0.5, 0) and (0.5, 0) by default).
    const std::vector<Vector2>& Points() const { return m_Points; }
    void SetPoints(std::vector<Vector2> points);

protected:
    void WorldGeometry(const physics_detail::Placement& placement,
                       physics_detail::Geometry& out) const override;

private:
    friend void RegisterPhysicsComponents();
    std::vector<Vector2> m_Points{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};

}  // namespace engine
