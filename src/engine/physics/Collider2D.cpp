/*
 * Holds the shape and material settings of colliders and turns shapes into world-space geometry.
 * Setters check a value, store it and mark the collider changed; the physics world is only
 * notified, so no fixture is touched here. Enabling and disabling add the collider to the world
 * and take it out. Each shape supplies WorldGeometry, which Bounds also uses, so bounds do not
 * depend on the collider being in the world.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {

// Guards the setters: on the first value that is not finite it warns and returns false, and the
// caller then leaves the old value in place.
bool CheckFinite(const Collider2D& c, const char* what, std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) {
            Log::Warning(
                fmt::format("{} on \"{}\": {} must be finite; unchanged", c.TypeName(), c.Name(), what));
            return false;
        }
    return true;
}

// Drops z only after the full 3-D transform. That is how a half turn about y shows up as mirroring
// in x.
b2Vec2 Planar(Vector3 v) {
    return {v.x, v.y};
}

}  // namespace

// Copies the settings only. The world pointer, fixtures and bodies keep their defaults, so a copy
// never shares fixtures with its source and starts out marked as changed.
Collider2D::Collider2D(const Collider2D& other)
    : Component(other),
      m_IsTrigger(other.m_IsTrigger),
      m_Offset(other.m_Offset),
      m_Friction(other.m_Friction),
      m_Bounciness(other.m_Bounciness) {}

Collider2D::~Collider2D() {
    // The derived shape is already destroyed at this point, so nothing called from here may rely
    // on WorldGeometry.
    if (m_World)
        m_World->RemoveCollider(*this);  // normally done by OnDisable already
}

void Collider2D::OnEnable() {
    // Looked up only while no world is set. The shared pointer keeps that world alive for as long
    // as the collider holds it.
    if (!m_World)
        m_World = physics_detail::PhysicsWorld::ForCurrentEngine();
    m_World->AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (m_World)
        m_World->RemoveCollider(*this);
}

void Collider2D::OnDestroy() {
    // A collider that was never enabled has no world to tell.
    if (m_World)
        m_World->ForgetCollider(*this);
}

// One bad value resets both: friction 0.8 with bounciness -1 becomes 0.4 and 0. The finite tests
// are needed because infinity would pass the comparison with 0.
void Collider2D::Sanitize() {
    if (std::isfinite(m_Friction) && m_Friction >= 0.0f && std::isfinite(m_Bounciness) &&
        m_Bounciness >= 0.0f)
        return;
    Log::Warning(fmt::format("{} on \"{}\": friction and bounciness must be finite and not negative; reset",
                             TypeName(), Name()));
    m_Friction = 0.4f;
    m_Bounciness = 0.0f;
}

void Collider2D::MarkChanged() {
    // Set even without a world, so an edit made before the first enable is still recorded.
    m_Changed = true;
    if (m_World)
        m_World->MarkDirty();
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == m_IsTrigger)
        return;
    m_IsTrigger = trigger;
    MarkChanged();
}

void Collider2D::SetOffset(Vector2 offset) {
    if (!CheckFinite(*this, "offset", {offset.x, offset.y}))
        return;
    m_Offset = offset;
    MarkChanged();
}

void Collider2D::SetFriction(float friction) {
    if (!CheckFinite(*this, "friction", {friction}))
        return;
    // Negative values become 0 here, whereas Sanitize goes back to the default of 0.4.
    m_Friction = std::max(0.0f, friction);
    MarkChanged();
}

void Collider2D::SetBounciness(float bounciness) {
    if (!CheckFinite(*this, "bounciness", {bounciness}))
        return;
    // There is no upper limit: 1.5 is kept as it is.
    m_Bounciness = std::max(0.0f, bounciness);
    MarkChanged();
}

// The search ends at the first Rigidbody2D found going up, enabled or not. If that one is disabled
// the result is nullptr, even if an enabled one sits higher up, so nullptr does not by itself mean
// a static collider.
Rigidbody2D* Collider2D::AttachedRigidbody() const {
    for (const GameObject* o = &GetGameObject(); o; o = o->Parent())
        if (Rigidbody2D* rb = o->GetComponent<Rigidbody2D>())
            return rb->IsActiveAndEnabled() ? rb : nullptr;
    return nullptr;
}

Bounds2D Collider2D::Bounds() const {
    // Read from the Transform on each call, so a move shows at once, before any physics step.
    const physics_detail::Placement placement = physics_detail::PlacementOf(GetTransform());
    physics_detail::Geometry g;
    WorldGeometry(placement, g);
    Bounds2D bounds;
    switch (g.kind) {
        case physics_detail::Geometry::Kind::Circle:
            bounds.min = {g.center.x - g.radius, g.center.y - g.radius};
            bounds.max = {g.center.x + g.radius, g.center.y + g.radius};
            return bounds;
        case physics_detail::Geometry::Kind::Polygon:
        case physics_detail::Geometry::Kind::Chain:
            if (!g.points.empty()) {
                // Starting from a real point rather than from zero keeps the origin out of the box
                // when the shape lies elsewhere.
                bounds.min = bounds.max = {g.points[0].x, g.points[0].y};
                for (const b2Vec2& p : g.points) {
                    bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y)};
                    bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y)};
                }
                return bounds;
            }
            break;
        case physics_detail::Geometry::Kind::None:
            break;
    }
    // Without usable geometry, such as an edge with fewer than two points, the result is a box of
    // zero size at the object's position.
    bounds.min = bounds.max = {placement.position.x, placement.position.y};
    return bounds;
}

// ---- shapes ---------------------------------------------------------------------------------

void BoxCollider2D::SetSize(Vector2 size) {
    if (!CheckFinite(*this, "size", {size.x, size.y}))
        return;
    m_Size = size;
    MarkChanged();
}

// Transforms all four corners, so rotation and mirroring carry through. Size 2 x 1 with offset (1,
// 0) spans x 0 to 2 and y -0.5 to 0.5 locally. The corners run counter-clockwise from the lower
// left; one negative side or a mirrored object reverses that order.
void BoxCollider2D::WorldGeometry(const physics_detail::Placement& placement,
                                  physics_detail::Geometry& out) const {
    const Vector2 o = Offset();
    const float hx = m_Size.x * 0.5f;
    const float hy = m_Size.y * 0.5f;
    out.kind = physics_detail::Geometry::Kind::Polygon;
    out.points = {Planar(placement.TransformPoint({o.x - hx, o.y - hy, 0.0f})),
                  Planar(placement.TransformPoint({o.x + hx, o.y - hy, 0.0f})),
                  Planar(placement.TransformPoint({o.x + hx, o.y + hy, 0.0f})),
                  Planar(placement.TransformPoint({o.x - hx, o.y + hy, 0.0f}))};
}

void CircleCollider2D::SetRadius(float radius) {
    if (!CheckFinite(*this, "radius", {radius}))
        return;
    m_Radius = radius;
    MarkChanged();
}

void CircleCollider2D::WorldGeometry(const physics_detail::Placement& placement,
                                     physics_detail::Geometry& out) const {
    const Vector2 o = Offset();
    out.kind = physics_detail::Geometry::Kind::Circle;
    out.center = Planar(placement.TransformPoint({o.x, o.y, 0.0f}));
    // The absolute values cover a negative radius, which SetRadius accepts, and mirroring scales.
    // Radius 0.5 at scale (2, -3) gives 1.5.
    out.radius = std::abs(m_Radius) * std::max(std::abs(placement.scale.x), std::abs(placement.scale.y));
}

void EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    // Every point is checked before anything is stored, so one bad point keeps the whole old list,
    // with a single warning.
    for (const Vector2& p : points)
        if (!CheckFinite(*this, "points", {p.x, p.y}))
            return;
    m_Points = std::move(points);
    MarkChanged();
}

// The offset is added before the transform, so it turns and scales with the object. The list is
// cleared first because points are appended to whatever the caller passed in.
void EdgeCollider2D::WorldGeometry(const physics_detail::Placement& placement,
                                   physics_detail::Geometry& out) const {
    const Vector2 o = Offset();
    out.kind =
        m_Points.size() >= 2 ? physics_detail::Geometry::Kind::Chain : physics_detail::Geometry::Kind::None;
    out.points.clear();
    for (const Vector2& p : m_Points)
        out.points.push_back(Planar(placement.TransformPoint({p.x + o.x, p.y + o.y, 0.0f})));
}

}  // namespace engine
