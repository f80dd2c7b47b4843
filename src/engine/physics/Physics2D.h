// Physics2D: the 2-D physics world of the current Engine (Box2D 2.4) and its queries.
//
// One world per Engine, made when the first physics component wakes or the first call below is
// made; it lives until the Engine is destroyed. It steps once per fixed step (Engine::
// kFixedDeltaTime, 50 Hz) in the FixedStep phase, after every FixedUpdate: it first brings in what
// changed in the scene (colliders and bodies enabled or disabled, fields set, Transforms moved by
// hand), steps (8 velocity and 3 position iterations), writes the bodies back to their Transforms and
// collects the contacts, which are dispatched in the AfterFixedStep phase (Collision2D.h).
//
// Layers: a collider is on its GameObject's layer (Layers.h). Two colliders make contact only when
// the layer collision matrix lets their layers collide (every pair does at first) and the pair is
// not ignored with IgnoreCollision. Both settings belong to the world of the current Engine (a new
// Engine starts with every layer colliding); the game sets its matrix at start-up.
//
// Queries see colliders as the last fixed step placed them, plus every change made through the
// physics components since (colliders and bodies enabled, disabled, added or with fields set): those
// are brought in first. A Transform moved by hand, or an object put on another layer, is seen from the
// next fixed step on, or at once after SyncTransforms(). Each takes a layer mask (bit n for layer n;
// Layers::GetMask builds one from names) and returns each collider at most once. A query shape that only
// touches a collider (a gap under 0.0001 world units) counts as overlapping it. Trigger colliders are found
// unless SetQueriesHitTriggers(false). Lists come in the order the colliders entered the world, casts by
// distance first.
//
// Casts (BoxCast, BoxCastAll, CircleCastAll) sweep the shape from origin along direction (normalised here)
// for distance world units:
// - Starting inside: a collider that the shape overlaps (or touches) at origin is hit at once, with
//   distance 0 and fraction 0, point = origin, centroid = origin and normal = the reverse of the
//   unit direction ((0, 0) for a zero direction). The caster's own colliders are no exception: leave
//   their layer out of the mask when they must not be found.
// - Zero length: a direction shorter than 0.000001 or a distance of 0 sweeps nothing; the cast then
//   reports only what the shape overlaps at origin, by the rule above. A negative or NaN distance
//   counts as 0; an infinite one as kMaxCastDistance.
// - Otherwise a hit gives the first point where the swept shape touches the collider: point on the
//   collider's surface, normal of that surface (unit, pointing out of the collider towards the
//   caster), distance travelled, fraction = distance / the cast's distance, centroid = where the
//   shape's centre is at that moment. Precision is about 0.0001 world units.
// Arguments that are not finite (origin, size, radius, angle, direction) give no hits and a warning.
//
// Thread: main thread only; needs a current Engine (std::logic_error without one). The Collider2D
// pointers returned are valid until the end of the frame.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider2D;

// The result of a cast. Reads as false when nothing was hit.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point;
    Vector2 normal;
    Vector2 centroid;
    float distance = 0.0f;
    float fraction = 0.0f;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
    // Every layer but "Ignore Raycast" (layer 2): the default of every query.
    static constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);
    static constexpr float kMaxCastDistance = 100000.0f;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // World gravity in world units per second squared; (0, -9.81) at first.
    static Vector2 Gravity();
    static void SetGravity(Vector2 gravity);

    // Whether queries find trigger colliders (true at first).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The layer collision matrix (symmetric). Layers outside 0..31 are ignored (warning).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // Ignores (or stops ignoring) contacts between two colliders: no contact, no callbacks. A
    // touching pair gets its Exit after the next step; stopping brings the contact back at the next
    // step. Kept until stopped or one of the two is destroyed (not merely disabled).
    static void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider2D& a, const Collider2D& b);

    // Brings every change of the scene into the world now, Transforms moved by hand included (each
    // fixed step does this first).
    static void SyncTransforms();

    // Every collider overlapping the circle.
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius,
                                                     std::uint32_t layerMask = kDefaultRaycastLayers);
    // One collider overlapping the circle (the first to have entered the world), or nullptr.
    static Collider2D* OverlapCircle(Vector2 point, float radius,
                                     std::uint32_t layerMask = kDefaultRaycastLayers);
    // Every collider overlapping the box of size (width, height) centred at point, turned by angle
    // degrees counter-clockwise.
    static std::vector<Collider2D*> OverlapBoxAll(Vector2 point, Vector2 size, float angle,
                                                  std::uint32_t layerMask = kDefaultRaycastLayers);

    // The first collider hit by the box swept as described above (none: a false hit).
    static RaycastHit2D BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                                float distance = kInfinity, std::uint32_t layerMask = kDefaultRaycastLayers);
    // Every collider hit by the swept box, nearest first.
    static std::vector<RaycastHit2D> BoxCastAll(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                                                float distance = kInfinity,
                                                std::uint32_t layerMask = kDefaultRaycastLayers);
    // Every collider hit by the swept circle, nearest first.
    static std::vector<RaycastHit2D> CircleCastAll(Vector2 origin, float radius, Vector2 direction,
                                                   float distance = kInfinity,
                                                   std::uint32_t layerMask = kDefaultRaycastLayers);
};

// Registers Rigidbody2D, BoxCollider2D, CircleCollider2D and EdgeCollider2D with the component
// registry under those names, with the template fields their headers list. Safe to call again.
void RegisterPhysicsComponents();

}  // namespace engine
