// Rigidbody2D: puts its GameObject under the 2-D physics (a Box2D body).
//
// The colliders on the object and on its children (down to the next Rigidbody2D) form the body's
// shape. A collider with no Rigidbody2D above it is static. The body starts at the object's world
// position, with the object's rotation about z; after every fixed step the physics writes the
// body's position (x, y; z is kept) and rotation back to the Transform. Moving the Transform by hand
// teleports the body at the next fixed step (or at Physics2D::SyncTransforms), keeping its velocity.
//
// Body types: Dynamic (moved by gravity, velocity and contacts), Kinematic (moved only by its
// velocity; pushes dynamic bodies, is not pushed) and Static (never moves). Contacts need at least
// one dynamic body (Collision2D.h).
//
// Units: world units, seconds, degrees; velocity in world units per second; mass in kilograms (the
// body's whole mass, whatever the collider sizes; 1 by default). Values that are not finite are
// refused with a warning.
//
// Lifetime: the body exists while the component is enabled and its object active; disabling either
// takes the body and its colliders out of the world (their contacts end), enabling puts them back
// where the Transform is, with the velocity the component last had. Getters and setters work at any
// time; while there is no body they read and write the values the body will start with.
//
// Template fields: "bodyType" ("Dynamic", "Kinematic", "Static"), "gravityScale", "mass",
// "freezeRotation", "collisionDetection" ("Discrete", "Continuous": continuous collision against
// dynamic bodies too, for fast small bodies such as bullets), "velocity" [x, y].
//
// Thread: main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;

namespace engine {

namespace physics_detail {
class PhysicsWorld;
}

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class CollisionDetectionMode2D { Discrete, Continuous };

class Rigidbody2D : public Component {
public:
    Rigidbody2D() = default;
    // A copy takes the settings and the velocity; it gets a body of its own when it wakes.
    Rigidbody2D(const Rigidbody2D& other);
    Rigidbody2D& operator=(const Rigidbody2D&) = delete;
    ~Rigidbody2D() override;

    RigidbodyType2D BodyType() const { return m_BodyType; }
    void SetBodyType(RigidbodyType2D type);
    bool IsKinematic() const { return m_BodyType == RigidbodyType2D::Kinematic; }
    // true makes the body kinematic, false dynamic.
    void SetIsKinematic(bool kinematic);

    // Linear velocity in world units per second (always zero for a static body).
    Vector2 Velocity() const;
    void SetVelocity(Vector2 velocity);
    // Angular velocity in degrees per second, counter-clockwise positive.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // Multiplies the world's gravity for this body (1 by default; 0 floats).
    float GravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);

    // The body's mass; refused (warning) when not above 0.
    float Mass() const { return m_Mass; }
    void SetMass(float mass);

    // Whether contacts may turn the body (false by default, as bodies may rotate).
    bool FreezeRotation() const { return m_FreezeRotation; }
    void SetFreezeRotation(bool freeze);

    CollisionDetectionMode2D CollisionDetection() const { return m_CollisionDetection; }
    void SetCollisionDetection(CollisionDetectionMode2D mode);

    // The body's world position and rotation (degrees) as the physics has them; the Transform's
    // while there is no body.
    Vector2 Position() const;
    float Rotation() const;

    // Whether the body takes part in the simulation now (enabled and active, so it has a body).
    bool IsSimulated() const { return m_Body != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::PhysicsWorld;
    friend void RegisterPhysicsComponents();

    void ApplySettings();
    // Puts values that came in through the template fields back in range (warning once).
    void Sanitize();

    RigidbodyType2D m_BodyType = RigidbodyType2D::Dynamic;
    float m_GravityScale = 1.0f;
    float m_Mass = 1.0f;
    bool m_FreezeRotation = false;
    CollisionDetectionMode2D m_CollisionDetection = CollisionDetectionMode2D::Discrete;
    Vector2 m_Velocity;              // kept while there is no body
    float m_AngularVelocity = 0.0f;  // degrees per second, kept while there is no body

    // Owned by the world while the component is enabled.
    std::shared_ptr<physics_detail::PhysicsWorld> m_World;
    b2Body* m_Body = nullptr;
    std::uint64_t m_Order = 0;  // registration order in the world
    // The placement last written to or read from the Transform, to notice moves by hand.
    Vector3 m_SyncedPosition;
    Quaternion m_SyncedRotation;
    float m_SyncedAngle = 0.0f;  // radians, the body angle matching m_SyncedRotation
    bool m_MassDirty = true;
};

}  // namespace engine
