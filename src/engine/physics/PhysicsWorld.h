// The Box2D world behind Physics2D and the physics components. Internal to the physics library:
// game code uses Physics2D.h, Rigidbody2D.h, Collider2D.h and Collision2D.h.
//
// The world keeps raw pointers to the enabled physics components (each removes itself in
// OnDisable, which always precedes its destruction) and the Box2D bodies and fixtures they own.
// Fixture user data points at the Collider2D. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

class Engine;
class Transform;

namespace physics_detail {

// A Transform's world placement, computed in one walk with the same arithmetic as Transform.
struct Placement {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::One();

    Vector3 TransformPoint(Vector3 local) const {
        return position + rotation.Rotate(Vector3::Scale(scale, local));
    }
};
Placement PlacementOf(const Transform& transform);
bool SamePlacement(const Placement& placement, Vector3 position, Quaternion rotation, Vector3 scale);

// The angle (radians) a body takes for a rotation: the direction of the rotated x axis in the plane.
float PlanarAngle(Quaternion rotation);

// A collider's shape in some frame (world while built, then body-local).
struct Geometry {
    enum class Kind { None, Polygon, Circle, Chain };
    Kind kind = Kind::None;
    std::vector<b2Vec2> points;  // polygon corners or chain points
    b2Vec2 center{0.0f, 0.0f};   // circle
    float radius = 0.0f;         // circle

    // Whether two geometries agree within tolerance (world units).
    bool Near(const Geometry& other, float tolerance) const;
};

class PhysicsWorld final : public b2ContactListener, public b2ContactFilter {
public:
    // The world of the current Engine, made (and hooked into its frame phases) on first use.
    // Throws std::logic_error without a current Engine.
    static std::shared_ptr<PhysicsWorld> ForCurrentEngine();

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Components entering and leaving the world (their OnEnable / OnDisable / OnDestroy).
    void AddBody(Rigidbody2D& body);
    void RemoveBody(Rigidbody2D& body);
    void AddCollider(Collider2D& collider);
    void RemoveCollider(Collider2D& collider);
    void ForgetCollider(const Collider2D& collider);  // destroyed: drop its ignored pairs

    // Brings the scene's changes into Box2D, Transforms moved by hand included.
    void Sync();
    // The same, but only when a physics component changed since the last sync (queries use this).
    void SyncChanges() {
        if (m_Dirty)
            Sync();
    }
    void MarkDirty() { m_Dirty = true; }
    // One fixed step: Sync, step, write the bodies back (FixedStep phase).
    void Step(float seconds);
    // Dispatches what the steps collected (AfterFixedStep phase).
    void Dispatch();

    Vector2 Gravity() const;
    void SetGravity(Vector2 gravity);
    bool QueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const { return (m_LayerMasks[a] >> b) & 1u; }
    void SetIgnorePair(Collider2D& a, Collider2D& b, bool ignore);
    bool IsPairIgnored(const Collider2D& a, const Collider2D& b) const;

    // Queries (PhysicsQueries.cpp). Overlap takes a shape placed in world coordinates; Cast a shape
    // around its own origin, placed at origin turned by angle (radians) and swept.
    std::vector<Collider2D*> Overlap(const b2Shape& shape, std::uint32_t mask, bool firstOnly);
    std::vector<RaycastHit2D> Cast(const b2Shape& shape, b2Vec2 origin, float angle, b2Vec2 direction,
                                   float distance, std::uint32_t mask, bool firstOnly);

    // Gives a dynamic body the component's mass (Box2D recomputes it from the shapes otherwise).
    void ApplyMass(Rigidbody2D& body);

    b2World& Box2D() { return m_World; }
    std::uint64_t StepCount() const { return m_StepCount; }

    // b2ContactListener / b2ContactFilter (called by Box2D only).
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

private:
    struct Side {
        Ref<Collider2D> collider;
        Ref<GameObject> object;
        Ref<Rigidbody2D> body;
        int layer = 0;
        std::int32_t id = 0;  // the collider's instance id
    };
    // The colliders of a touching pair; sides[0] is the pair's first collider.
    using PairKey = std::pair<std::int32_t, std::int32_t>;  // collider instance ids, lower first
    struct Touch {
        std::vector<b2Contact*> contacts;  // the touching Box2D contacts between the two
        bool trigger = false;
        Side sides[2];
        std::uint64_t order = 0;  // begin order
        std::uint64_t beganStep = 0;
    };
    enum class EventKind { Enter, Stay, Exit };
    struct Event {
        EventKind kind = EventKind::Enter;
        bool trigger = false;
        Side sides[2];
        std::vector<ContactPoint2D> points;  // normals from the first collider towards the second
    };

    void SyncBody(Rigidbody2D& body);
    void SyncCollider(Collider2D& collider);
    void DestroyFixture(Collider2D& collider);
    void DestroyOwnBody(Collider2D& collider);
    void DetachFixtures(b2Body& body);
    void Refilter(Collider2D& collider);
    void WriteBack();
    Rigidbody2D* FindAttached(const Collider2D& collider, bool* blocked) const;
    Side MakeSide(Collider2D& collider) const;
    // The contact's points, normals pointing from the collider firstId towards the other.
    static void AppendPoints(b2Contact& contact, std::int32_t firstId, std::vector<ContactPoint2D>& out);
    void Deliver(const Event& event, int side) const;

    b2World m_World;
    std::vector<Rigidbody2D*> m_Bodies;    // in registration order
    std::vector<Collider2D*> m_Colliders;  // in registration order
    std::uint64_t m_NextOrder = 1;
    std::array<std::uint32_t, 32> m_LayerMasks;
    std::set<std::pair<std::int32_t, std::int32_t>> m_IgnoredPairs;
    bool m_QueriesHitTriggers = true;
    bool m_Syncing = false;
    bool m_Dirty = true;  // a component was added, removed or changed since the last sync

    std::uint64_t m_StepCount = 0;
    std::uint64_t m_NextTouch = 1;
    std::map<PairKey, Touch> m_Touches;
    std::unordered_map<b2Contact*, PairKey> m_TouchOf;
    std::vector<Event> m_Events;  // Enter and Exit since the last dispatch
    std::vector<Event> m_Stays;   // built after each step
};

}  // namespace physics_detail
}  // namespace engine
