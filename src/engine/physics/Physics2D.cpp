/*
 * Turns the static 2-D physics calls into calls on the current engine's PhysicsWorld, and keeps no
 * state of its own. Settings pass straight through, apart from a range check on layer numbers. A
 * query first checks that its arguments are finite, then builds a Box2D shape, turns degrees into
 * radians and hands the shape to the world's Overlap or Cast, which filter by layer and sort. The
 * two box casts share one helper and differ only in whether they keep the first hit or the whole
 * list.
 */
#include "engine/physics/Physics2D.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

using physics_detail::PhysicsWorld;

constexpr float kDegToRad = 0.017453292519943295f;

// Looked up on each call and not cached here, because a new Engine brings a new world.
PhysicsWorld& World() {
    // Held by the engine's hooks for the engine's life, so the reference stays valid.
    return *PhysicsWorld::ForCurrentEngine();
}

// A layer is a bit position in a 32-bit mask, so 31 is the highest that can be shifted to.
bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

bool Finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// On false the warning is already logged and the caller returns its own empty result. The cast
// distance is left out of the checked values, since infinity is its default; CastDistance handles
// it.
bool CheckQuery(const char* query, std::initializer_list<float> values) {
    if (Finite(values))
        return true;
    Log::Warning(fmt::format("Physics2D.{}: arguments must be finite; no hits", query));
    return false;
}

// Gives a finite length from 0 to kMaxCastDistance: -3 becomes 0, 5 stays 5, infinity becomes
// 100000. NaN needs its own test because it compares false with everything and std::min would hand
// it back. An infinite length times a zero direction component would make the sweep NaN.
float CastDistance(float distance) {
    if (std::isnan(distance) || distance < 0.0f)
        return 0.0f;
    return std::min(distance, Physics2D::kMaxCastDistance);
}

}  // namespace

Vector2 Physics2D::Gravity() {
    return World().Gravity();
}

void Physics2D::SetGravity(Vector2 gravity) {
    World().SetGravity(gravity);
}

bool Physics2D::QueriesHitTriggers() {
    return World().QueriesHitTriggers();
}

void Physics2D::SetQueriesHitTriggers(bool hit) {
    World().SetQueriesHitTriggers(hit);
}

void Physics2D::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Warning(
            fmt::format("Physics2D.IgnoreLayerCollision: layers {} and {} must be 0..31", layer1, layer2));
        return;
    }
    // The world stores whether two layers collide, the opposite of ignore, hence the negation here
    // and in the getter.
    World().SetLayerCollision(layer1, layer2, !ignore);
}

// A layer out of range reads as not ignored, without the warning that the setter logs.
bool Physics2D::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2))
        return false;
    return !World().LayersCollide(layer1, layer2);
}

void Physics2D::IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore) {
    World().SetIgnorePair(a, b, ignore);
}

bool Physics2D::GetIgnoreCollision(const Collider2D& a, const Collider2D& b) {
    return World().IsPairIgnored(a, b);
}

void Physics2D::SyncTransforms() {
    World().Sync();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 point, float radius, std::uint32_t layerMask) {
    if (!CheckQuery("OverlapCircleAll", {point.x, point.y, radius}))
        return {};
    b2CircleShape circle;
    // The centre goes into the shape itself, because Overlap places the query shape with an
    // identity transform.
    circle.m_p.Set(point.x, point.y);
    circle.m_radius = std::abs(radius);
    return World().Overlap(circle, layerMask, false);
}

Collider2D* Physics2D::OverlapCircle(Vector2 point, float radius, std::uint32_t layerMask) {
    if (!CheckQuery("OverlapCircle", {point.x, point.y, radius}))
        return nullptr;
    b2CircleShape circle;
    circle.m_p.Set(point.x, point.y);
    circle.m_radius = std::abs(radius);
    const auto hits = World().Overlap(circle, layerMask, true);
    return hits.empty() ? nullptr : hits.front();
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vector2 point, Vector2 size, float angle,
                                                  std::uint32_t layerMask) {
    if (!CheckQuery("OverlapBoxAll", {point.x, point.y, size.x, size.y, angle}))
        return {};
    // A box without area is a segment or a point; Box2D's polygons need some, so keep a sliver.
    const float hx = std::max(std::abs(size.x) * 0.5f, 0.5f * b2_linearSlop);
    const float hy = std::max(std::abs(size.y) * 0.5f, 0.5f * b2_linearSlop);
    b2PolygonShape box;
    // SetAsBox takes half extents: size (4, 2) gives 2 and 1, and size (4, 0) gives 2 and half of
    // b2_linearSlop.
    box.SetAsBox(hx, hy, {point.x, point.y}, angle * kDegToRad);
    return World().Overlap(box, layerMask, false);
}

namespace {

std::vector<RaycastHit2D> SweepBox(const char* what, Vector2 origin, Vector2 size, float angle,
                                   Vector2 direction, float distance, std::uint32_t layerMask,
                                   bool firstOnly) {
    if (!CheckQuery(what, {origin.x, origin.y, size.x, size.y, angle, direction.x, direction.y}))
        return {};
    const float hx = std::max(std::abs(size.x) * 0.5f, 0.5f * b2_linearSlop);
    const float hy = std::max(std::abs(size.y) * 0.5f, 0.5f * b2_linearSlop);
    b2PolygonShape box;
    // Unlike in OverlapBoxAll, the box stays centred on its own origin; Cast adds the position and
    // the angle, and would apply them twice if they were set here.
    box.SetAsBox(hx, hy);
    return World().Cast(box, {origin.x, origin.y}, angle * kDegToRad, {direction.x, direction.y},
                        CastDistance(distance), layerMask, firstOnly);
}

}  // namespace

RaycastHit2D Physics2D::BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction, float distance,
                                std::uint32_t layerMask) {
    // Cast finds and sorts the hits before it cuts the list to one, so the front is the nearest.
    const auto hits = SweepBox("BoxCast", origin, size, angle, direction, distance, layerMask, true);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<RaycastHit2D> Physics2D::BoxCastAll(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                                                float distance, std::uint32_t layerMask) {
    return SweepBox("BoxCastAll", origin, size, angle, direction, distance, layerMask, false);
}

std::vector<RaycastHit2D> Physics2D::CircleCastAll(Vector2 origin, float radius, Vector2 direction,
                                                   float distance, std::uint32_t layerMask) {
    if (!CheckQuery("CircleCastAll", {origin.x, origin.y, radius, direction.x, direction.y}))
        return {};
    b2CircleShape circle;
    circle.m_radius = std::abs(radius);
    return World().Cast(circle, {origin.x, origin.y}, 0.0f, {direction.x, direction.y},
                        CastDistance(distance), layerMask, false);
}

}  // namespace engine
