/*
 * Keeps the settings and velocities of a physics component in members and mirrors them to a Box2D
 * body while m_Body is set. A setter stores the value first and then passes it to the body, so
 * values set without a body are still there when one is made. The velocity and placement getters
 * prefer the body and otherwise use the members or the Transform. Angles are degrees in this class
 * and radians in Box2D, so they are converted on each crossing. The body's mass is set through
 * PhysicsWorld::ApplyMass, after any call that makes Box2D recompute it.
 */
#include "engine/physics/Rigidbody2D.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

b2BodyType ToBox2D(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Dynamic:
            return b2_dynamicBody;
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
    }
    // Reached only by a number outside the enumerators, for example one cast to the enum; it
    // counts as dynamic.
    return b2_dynamicBody;
}

// Setters call this before they store anything, so NaN or infinity changes neither the member nor
// the body.
bool CheckFinite(const Rigidbody2D& rb, const char* what, float value) {
    if (std::isfinite(value))
        return true;
    Log::Warning(fmt::format("Rigidbody2D on \"{}\": {} must be finite; unchanged", rb.Name(), what));
    return false;
}

}  // namespace

// The velocities come from the getters, so a copy of a simulated body takes its present motion,
// not the value last set. The world, body, order and synced placement keep their defaults, because
// they belong to the original.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Component(other),
      m_BodyType(other.m_BodyType),
      m_GravityScale(other.m_GravityScale),
      m_Mass(other.m_Mass),
      m_FreezeRotation(other.m_FreezeRotation),
      m_CollisionDetection(other.m_CollisionDetection),
      m_Velocity(other.Velocity()),
      m_AngularVelocity(other.AngularVelocity()) {}

Rigidbody2D::~Rigidbody2D() {
    if (m_World && m_Body)
        m_World->RemoveBody(*this);
}

void Rigidbody2D::OnEnable() {
    // Fetched on the first enable and kept through OnDisable: enabling again joins the same world,
    // and the shared pointer keeps that world alive for the RemoveBody call in the destructor.
    if (!m_World)
        m_World = physics_detail::PhysicsWorld::ForCurrentEngine();
    m_World->AddBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (m_World)
        m_World->RemoveBody(*this);
}

void Rigidbody2D::ApplySettings() {
    if (!m_Body)
        return;
    m_Body->SetType(ToBox2D(m_BodyType));
    m_Body->SetGravityScale(m_GravityScale);
    m_Body->SetFixedRotation(m_FreezeRotation);
    m_Body->SetBullet(m_CollisionDetection == CollisionDetectionMode2D::Continuous);
    // SetType and SetFixedRotation can make Box2D recompute the mass from the shapes, so m_Mass is
    // marked as needing to be applied again.
    m_MassDirty = true;
}

void Rigidbody2D::Sanitize() {
    bool fixed = false;
    const auto fix = [&fixed](float& value, float fallback, bool positive) {
        // A gravity scale of -1 passes, as only the mass must be positive; a mass of 0 or NaN
        // becomes 1.
        if (!std::isfinite(value) || (positive && value <= 0.0f)) {
            value = fallback;
            fixed = true;
        }
    };
    fix(m_GravityScale, 1.0f, false);
    fix(m_Mass, 1.0f, true);
    fix(m_Velocity.x, 0.0f, false);
    fix(m_Velocity.y, 0.0f, false);
    fix(m_AngularVelocity, 0.0f, false);
    if (fixed)
        Log::Warning(
            fmt::format("Rigidbody2D on \"{}\": values out of range were reset to their defaults", Name()));
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == m_BodyType)
        return;
    m_BodyType = type;
    if (!m_Body)
        return;
    // This order matters: a change of type makes Box2D recompute the mass, which would replace
    // m_Mass if ApplyMass came first.
    m_Body->SetType(ToBox2D(type));
    m_World->ApplyMass(*this);
}

void Rigidbody2D::SetIsKinematic(bool kinematic) {
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

Vector2 Rigidbody2D::Velocity() const {
    if (!m_Body)
        return m_BodyType == RigidbodyType2D::Static ? Vector2{} : m_Velocity;
    const b2Vec2 v = m_Body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    // Both parts are checked before either is stored, so a half-valid vector changes nothing.
    if (!CheckFinite(*this, "velocity", velocity.x) || !CheckFinite(*this, "velocity", velocity.y))
        return;
    m_Velocity = velocity;
    if (m_Body)
        m_Body->SetLinearVelocity({velocity.x, velocity.y});
}

float Rigidbody2D::AngularVelocity() const {
    if (!m_Body)
        return m_BodyType == RigidbodyType2D::Static ? 0.0f : m_AngularVelocity;
    return m_Body->GetAngularVelocity() * kRadToDeg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!CheckFinite(*this, "angular velocity", degreesPerSecond))
        return;
    m_AngularVelocity = degreesPerSecond;
    if (m_Body)
        m_Body->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!CheckFinite(*this, "gravity scale", scale))
        return;
    m_GravityScale = scale;
    if (m_Body) {
        m_Body->SetGravityScale(scale);
        // Box2D does not wake a sleeping body when its gravity scale changes; without this a
        // resting body would stay where it is.
        if (m_BodyType == RigidbodyType2D::Dynamic)
            m_Body->SetAwake(true);
    }
}

void Rigidbody2D::SetMass(float mass) {
    if (!CheckFinite(*this, "mass", mass))
        return;
    if (mass <= 0.0f) {
        Log::Warning(fmt::format("Rigidbody2D on \"{}\": mass must be above 0; unchanged", Name()));
        return;
    }
    m_Mass = mass;
    if (m_Body)
        m_World->ApplyMass(*this);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    m_FreezeRotation = freeze;
    if (m_Body) {
        m_Body->SetFixedRotation(freeze);  // recomputes the mass from the shapes
        m_World->ApplyMass(*this);
    }
}

void Rigidbody2D::SetCollisionDetection(CollisionDetectionMode2D mode) {
    m_CollisionDetection = mode;
    if (m_Body)
        m_Body->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

Vector2 Rigidbody2D::Position() const {
    if (!m_Body) {
        const Vector3 p = GetTransform().Position();
        return {p.x, p.y};
    }
    const b2Vec2 p = m_Body->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::Rotation() const {
    if (!m_Body)
        return physics_detail::PlanarAngle(GetTransform().Rotation()) * kRadToDeg;
    // Box2D does not wrap its angle, so the result can lie beyond 360 degrees.
    return m_Body->GetAngle() * kRadToDeg;
}

}  // namespace engine
