/*
 * Runs a 2D Box2D simulation for the scene's physics components. Registering a body creates its
 * b2Body at once, while a collider is merely listed and gets its fixtures from the next Sync,
 * which carries placement, shape, layer and mass changes into Box2D. Step syncs, advances the
 * simulation and writes the results back to the Transforms; the contact callbacks it triggers just
 * record touches and events. Dispatch hands those events to the receivers afterwards, when the
 * world is unlocked and components may be added or removed again.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine::physics_detail {
namespace {

// Rigidbody2D holds its angular velocity in degrees per second and Box2D in radians: 90 goes in as
// about 1.571 and comes back out as 90.
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Body-local shapes that differ by less than this (world units) are not rebuilt.
constexpr float kRebuildTolerance = 1e-4f;

// Weak, so this cache does not keep a world alive by itself. The engine pointer beside it is
// compared but not dereferenced.
std::weak_ptr<PhysicsWorld> g_World;
const Engine* g_WorldEngine = nullptr;

// A pair of collider ids, lower first (by value: std::minmax would keep references to temporaries).
std::pair<std::int32_t, std::int32_t> KeyOf(std::int32_t a, std::int32_t b) {
    // KeyOf(7, 3) and KeyOf(3, 7) both give {3, 7}, so a pair has one entry whichever collider is
    // named first.
    return a < b ? std::pair{a, b} : std::pair{b, a};
}

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(Vector3 v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

b2Vec2 ToLocal(const b2Transform& frame, const b2Vec2& world) {
    // Inverse transform: subtract the frame's position, then turn back by its angle. With a frame
    // at (10, 0) turned 90 degrees, the world point (10, 1) becomes (0, 1) and then (1, 0).
    return b2MulT(frame, world);
}

Geometry ToFrame(const Geometry& world, const b2Transform& frame) {
    Geometry local = world;
    for (b2Vec2& p : local.points)
        p = ToLocal(frame, p);
    local.center = ToLocal(frame, world.center);
    if (local.kind == Geometry::Kind::Chain) {
        // Drop points too close to the previous one (Box2D needs segments above the linear slop).
        std::vector<b2Vec2> kept;
        // The distance is measured from the last kept point, not from the last input point, so a
        // run of tiny steps survives as soon as it adds up to more than 1.01 slops (1.0201 is 1.01
        // squared). The final point of a chain can be dropped too.
        for (const b2Vec2& p : local.points)
            if (kept.empty() || b2DistanceSquared(kept.back(), p) > 1.0201f * b2_linearSlop * b2_linearSlop)
                kept.push_back(p);
        local.points = std::move(kept);
        if (local.points.size() < 2)
            local.kind = Geometry::Kind::None;
    }
    return local;
}

// Whether a polygon of corners is one Box2D accepts (distinct corners, some area).
bool ValidPolygon(const std::vector<b2Vec2>& points) {
    if (points.size() < 3 || points.size() > b2_maxPolygonVertices)
        return false;
    // Shoelace sum, twice the signed area: a unit square gives 2 or -2 depending on its winding.
    // Taking the absolute value below accepts both directions.
    float area2 = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const b2Vec2& a = points[i];
        const b2Vec2& b = points[(i + 1) % points.size()];
        if (!a.IsValid() || b2DistanceSquared(a, b) < b2_linearSlop * b2_linearSlop)
            return false;
        area2 += b2Cross(a, b);
    }
    return std::abs(area2) * 0.5f > 1e-5f;
}

bool ValidGeometry(const Geometry& g) {
    switch (g.kind) {
        case Geometry::Kind::None:
            return false;
        case Geometry::Kind::Polygon:
            return ValidPolygon(g.points);
        case Geometry::Kind::Circle:
            return g.center.IsValid() && Finite(g.radius) && g.radius >= 0.5f * b2_linearSlop;
        case Geometry::Kind::Chain:
            for (const b2Vec2& p : g.points)
                if (!p.IsValid())
                    return false;
            return g.points.size() >= 2;
    }
    return false;
}

}  // namespace

// ---- placement ------------------------------------------------------------------------------

Placement PlacementOf(const Transform& transform) {
    // Root first, then down the chain, exactly as Transform composes Position / Rotation / LossyScale.
    const Transform* chain[64];
    // The walk collects child to root, so chain[depth - 1] is the topmost transform. The given
    // transform is always stored first, hence depth is at least 1 and that index is valid.
    int depth = 0;
    for (const Transform* t = &transform; t && depth < 64; t = t->Parent())
        chain[depth++] = t;
    Placement p;
    p.position = chain[depth - 1]->LocalPosition();
    p.rotation = chain[depth - 1]->LocalRotation();
    p.scale = chain[depth - 1]->LocalScale();
    // Each level scales the child's local position, rotates it and adds it to the position so far.
    // An unrotated parent at (10, 0, 0) with scale 2 puts a child at local (1, 0, 0) at (12, 0,
    // 0).
    for (int i = depth - 2; i >= 0; --i) {
        const Transform& t = *chain[i];
        p.position = p.position + p.rotation.Rotate(Vector3::Scale(p.scale, t.LocalPosition()));
        p.rotation = p.rotation * t.LocalRotation();
        p.scale = Vector3::Scale(p.scale, t.LocalScale());
    }
    return p;
}

bool SamePlacement(const Placement& p, Vector3 position, Quaternion rotation, Vector3 scale) {
    // The quaternions are compared component by component, without tolerance. A quaternion and its
    // negation describe the same rotation but count as different here, which costs no more than a
    // redundant sync.
    return p.position == position && p.scale == scale && p.rotation.x == rotation.x &&
           p.rotation.y == rotation.y && p.rotation.z == rotation.z && p.rotation.w == rotation.w;
}

float PlanarAngle(Quaternion rotation) {
    // A turn of 30 degrees about z sends the x axis to about (0.866, 0.5), and atan2 gives back
    // 0.524 radians. The length in the plane does not matter, so a tilted object still yields an
    // angle.
    const Vector3 x = rotation.Rotate({1.0f, 0.0f, 0.0f});
    if (std::abs(x.x) + std::abs(x.y) > 1e-6f)
        return std::atan2(x.y, x.x);
    // The x axis now points along z and has no direction in the plane, so the angle comes from the
    // y axis. For an angle t that axis is (-sin t, cos t), which is why x is negated.
    const Vector3 y = rotation.Rotate({0.0f, 1.0f, 0.0f});
    return std::atan2(-y.x, y.y);
}

bool Geometry::Near(const Geometry& other, float tolerance) const {
    // Points are matched by index, so the sizes must agree before the loop. The same corners
    // listed from another starting point count as a different shape.
    if (kind != other.kind || points.size() != other.points.size())
        return false;
    const auto near = [tolerance](const b2Vec2& a, const b2Vec2& b) {
        return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
    };
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!near(points[i], other.points[i]))
            return false;
    return near(center, other.center) && std::abs(radius - other.radius) <= tolerance;
}

// ---- the world of the current engine --------------------------------------------------------

std::shared_ptr<PhysicsWorld> PhysicsWorld::ForCurrentEngine() {
    Engine& engine = Engine::Get();
    // Both tests are needed: components also hold the world, so one made for an earlier engine can
    // still be alive when another engine is current.
    if (auto world = g_World.lock(); world && g_WorldEngine == &engine)
        return world;
    auto world = std::make_shared<PhysicsWorld>();
    // The hooks hold the world, so it lives as long as the engine (components hold it too).
    engine.AddPhaseHook(FramePhase::FixedStep, [world](float seconds) { world->Step(seconds); });
    // Dispatch has a phase of its own after the step, so the callbacks see the Transforms as the
    // step left them.
    engine.AddPhaseHook(FramePhase::AfterFixedStep, [world](float) { world->Dispatch(); });
    g_World = world;
    g_WorldEngine = &engine;
    return world;
}

PhysicsWorld::PhysicsWorld() : m_World(b2Vec2(0.0f, -9.81f)) {
    // All bits set: every layer collides with every other until SetLayerCollision clears a pair.
    m_LayerMasks.fill(0xFFFFFFFFu);
    m_World.SetContactListener(this);
    m_World.SetContactFilter(this);
}

PhysicsWorld::~PhysicsWorld() {
    // m_World is the first member and therefore destroyed last, after the touch maps and event
    // lists. Detaching first means Box2D holds no pointer to a listener whose members are already
    // gone.
    m_World.SetContactListener(nullptr);
    m_World.SetContactFilter(nullptr);
}

Vector2 PhysicsWorld::Gravity() const {
    const b2Vec2 g = m_World.GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(Vector2 gravity) {
    if (!Finite(gravity.x) || !Finite(gravity.y)) {
        Log::Warning("Physics2D: gravity must be finite; unchanged");
        return;
    }
    m_World.SetGravity({gravity.x, gravity.y});
    // Box2D does not integrate sleeping bodies, so without waking them a resting body would ignore
    // the new gravity.
    for (Rigidbody2D* body : m_Bodies)
        if (body->m_Body && body->m_BodyType == RigidbodyType2D::Dynamic)
            body->m_Body->SetAwake(true);
}

// ---- registration ---------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    if (m_World.IsLocked()) {
        Log::Error("Physics2D: a body was added while the world steps; ignored");
        return;
    }
    const Placement p = PlacementOf(rb.GetTransform());
    b2BodyDef def;
    if (Finite(p.position)) {
        def.position.Set(p.position.x, p.position.y);
        def.angle = PlanarAngle(p.rotation);
    } else {
        Log::Warning(fmt::format("Rigidbody2D on \"{}\": the position is not finite; the body starts at 0, 0",
                                 rb.Name()));
    }
    rb.Sanitize();
    m_Dirty = true;
    m_Bodies.push_back(&rb);
    // Bodies and colliders draw from the same counter, so their order numbers are unique across
    // both kinds.
    rb.m_Order = m_NextOrder++;
    rb.m_Body = m_World.CreateBody(&def);
    rb.m_Body->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(&rb);
    // These record what Box2D was last told. SyncBody compares the Transform with them to detect a
    // move made by hand, and WriteBack measures the body's turn from the synced angle.
    rb.m_SyncedPosition = p.position;
    rb.m_SyncedRotation = p.rotation;
    rb.m_SyncedAngle = def.angle;
    // Settings go in before the velocities: the definition leaves the body type at Box2D's
    // default, static, and Box2D ignores a velocity set on a static body.
    rb.ApplySettings();
    rb.m_Body->SetLinearVelocity({rb.m_Velocity.x, rb.m_Velocity.y});
    rb.m_Body->SetAngularVelocity(rb.m_AngularVelocity * kDegToRad);
    rb.m_MassDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
    if (!rb.m_Body)
        return;
    if (m_World.IsLocked()) {
        Log::Error("Physics2D: a body was removed while the world steps; ignored");
        return;
    }
    m_Dirty = true;
    const b2Vec2 v = rb.m_Body->GetLinearVelocity();
    // Saved in the component because the b2Body is about to vanish; AddBody hands the same values
    // to the new one, so the motion survives a disable and enable.
    rb.m_Velocity = {v.x, v.y};
    rb.m_AngularVelocity = rb.m_Body->GetAngularVelocity() * kRadToDeg;
    // Must come before DestroyBody, which frees the fixtures the colliders still point to.
    DetachFixtures(*rb.m_Body);
    m_World.DestroyBody(rb.m_Body);  // ends its contacts
    rb.m_Body = nullptr;
    std::erase(m_Bodies, &rb);
}

void PhysicsWorld::DetachFixtures(b2Body& body) {
    for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        auto* collider = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
        if (!collider)
            continue;
        // A chain has one fixture per segment, so the same collider may be visited several times;
        // repeating the reset changes nothing. m_Changed makes the next Sync find a new home for
        // the collider: a body further up, a static body of its own, or none while its Rigidbody2D
        // is not simulated.
        collider->m_Fixtures.clear();
        collider->m_Attached = nullptr;
        collider->m_Built.reset();
        collider->m_Changed = true;
    }
}

void PhysicsWorld::AddCollider(Collider2D& collider) {
    collider.Sanitize();
    m_Dirty = true;
    // No Box2D object is created here, so this needs no lock check. The cleared placement makes
    // the next Sync treat the collider as moved and build it.
    m_Colliders.push_back(&collider);
    collider.m_Order = m_NextOrder++;
    collider.m_Changed = true;
    collider.m_HasPlacement = false;
}

void PhysicsWorld::RemoveCollider(Collider2D& collider) {
    if (m_World.IsLocked()) {
        Log::Error("Physics2D: a collider was removed while the world steps; ignored");
        return;
    }
    m_Dirty = true;
    DestroyFixture(collider);
    std::erase(m_Colliders, &collider);
}

void PhysicsWorld::ForgetCollider(const Collider2D& collider) {
    const std::int32_t id = collider.InstanceId();
    // The id can be either half of a key, so the whole set is scanned.
    std::erase_if(m_IgnoredPairs, [id](const auto& pair) { return pair.first == id || pair.second == id; });
}

void PhysicsWorld::DestroyFixture(Collider2D& collider) {
    // A collider without a Rigidbody2D sits on a static body made just for it, and destroying that
    // body takes the fixtures along. Otherwise the fixtures are removed one by one from the shared
    // body, whose mass must then be set again because Box2D recomputes it from the remaining
    // shapes.
    if (collider.m_OwnBody) {
        m_World.DestroyBody(collider.m_OwnBody);  // with its fixtures; ends their contacts
        collider.m_OwnBody = nullptr;
    } else if (!collider.m_Fixtures.empty()) {
        b2Body* body = collider.m_Fixtures.front()->GetBody();
        for (b2Fixture* f : collider.m_Fixtures)
            body->DestroyFixture(f);
        if (collider.m_Attached)
            collider.m_Attached->m_MassDirty = true;
    }
    collider.m_Fixtures.clear();
    collider.m_Attached = nullptr;
    collider.m_Built.reset();
}

Rigidbody2D* PhysicsWorld::FindAttached(const Collider2D& collider, bool* blocked) const {
    *blocked = false;
    for (const GameObject* o = &collider.GetGameObject(); o; o = o->Parent()) {
        // The nearest Rigidbody2D decides, starting with the collider's own object. If it has no
        // b2Body the search ends there with blocked set, rather than attaching the collider to a
        // body higher up.
        if (Rigidbody2D* rb = o->GetComponent<Rigidbody2D>()) {
            if (!rb->m_Body)
                *blocked = true;  // a body that is not simulated takes its colliders out
            return rb->m_Body ? rb : nullptr;
        }
    }
    return nullptr;
}

// ---- sync -----------------------------------------------------------------------------------

void PhysicsWorld::Sync() {
    if (m_Syncing || m_World.IsLocked())
        return;
    m_Syncing = true;
    // Cleared before the work, so a change marked while syncing stays marked for the next one.
    m_Dirty = false;
    // The order matters: collider shapes are expressed in their body's frame, so bodies move
    // first, and mass depends on the finished set of fixtures, so it comes last.
    for (Rigidbody2D* rb : m_Bodies)
        SyncBody(*rb);
    for (Collider2D* collider : m_Colliders)
        SyncCollider(*collider);
    for (Rigidbody2D* rb : m_Bodies)
        if (rb->m_MassDirty)
            ApplyMass(*rb);
    m_Syncing = false;
}

void PhysicsWorld::SyncBody(Rigidbody2D& rb) {
    const Placement p = PlacementOf(rb.GetTransform());
    // Passing p.scale back compares the scale with itself, so scaling alone does not count as a
    // move of the body. The colliders notice it through their own placement.
    if (SamePlacement(p, rb.m_SyncedPosition, rb.m_SyncedRotation, p.scale))
        return;
    rb.m_SyncedPosition = p.position;
    rb.m_SyncedRotation = p.rotation;
    if (!Finite(p.position))
        return;  // keep the body where it is rather than hand Box2D a NaN
    rb.m_SyncedAngle = PlanarAngle(p.rotation);
    rb.m_Body->SetTransform({p.position.x, p.position.y}, rb.m_SyncedAngle);
    if (rb.m_BodyType != RigidbodyType2D::Static)
        rb.m_Body->SetAwake(true);
}

// Does the least work that brings a collider up to date: nothing, a refilter after a layer change,
// a move of its own static body, or a rebuild of its fixtures. A rebuild ends the Box2D contacts
// and queues Exit events, which Dispatch merges with the Enter that follows if the pair still
// touches.
void PhysicsWorld::SyncCollider(Collider2D& c) {
    bool blocked = false;
    Rigidbody2D* rb = FindAttached(c, &blocked);
    const bool built = !c.m_Fixtures.empty();
    if (blocked) {
        if (built)
            DestroyFixture(c);
        // Forgetting the placement makes the collider count as moved once the body is simulated
        // again, which triggers the build.
        c.m_HasPlacement = false;
        return;
    }
    // The nearest body changed, for instance through reparenting. The fixtures belong to the old
    // b2Body and cannot be transferred, so they go and are built anew below.
    if (built && c.m_Attached != rb)
        DestroyFixture(c);

    const Placement p = PlacementOf(c.GetTransform());
    const bool moved =
        !c.m_HasPlacement || !SamePlacement(p, c.m_PlacedPosition, c.m_PlacedRotation, c.m_PlacedScale);
    const int layer = c.GetGameObject().Layer();
    if (!c.m_Fixtures.empty() && !c.m_Changed && !moved) {
        // A layer affects filtering and not shape. m_Layer must be stored before Refilter, since
        // ShouldCollide reads it from the collider.
        if (layer != c.m_Layer) {
            c.m_Layer = layer;
            Refilter(c);
        }
        return;
    }
    if (c.m_Fixtures.empty() && !c.m_Changed && !moved && c.m_Warned)
        return;  // an unusable shape that nothing changed
    c.m_HasPlacement = true;
    c.m_PlacedPosition = p.position;
    c.m_PlacedRotation = p.rotation;
    c.m_PlacedScale = p.scale;

    Geometry world;
    if (Finite(p.position) && Finite(p.scale))
        c.WorldGeometry(p, world);
    // The frame is that of the b2Body the fixtures belong to: the attached body's current
    // transform, or the collider's own placement when it gets a static body.
    b2Transform frame;
    if (rb) {
        frame = rb->m_Body->GetTransform();
    } else {
        frame.Set({p.position.x, p.position.y}, Finite(p.position) ? PlanarAngle(p.rotation) : 0.0f);
    }
    Geometry local = ToFrame(world, frame);
    if (!ValidGeometry(local)) {
        if (!c.m_Fixtures.empty())
            DestroyFixture(c);
        if (!c.m_Warned)
            Log::Warning(
                fmt::format("{} on \"{}\": the shape is too small or not finite; left out of the physics",
                            c.TypeName(), c.Name()));
        // m_Warned limits the log to one message per bad spell and, together with the cleared
        // m_Changed, lets later syncs leave early until the collider is changed or moved. A valid
        // shape resets it.
        c.m_Warned = true;
        c.m_Changed = false;
        return;
    }
    c.m_Warned = false;

    // A collider that moved along with its body has nearly the same body-local shape as before,
    // apart from rounding, so its fixtures and their contacts can stay. One on its own static body
    // just needs that body moved.
    if (!c.m_Fixtures.empty() && !c.m_Changed && c.m_Built && c.m_Built->Near(local, kRebuildTolerance)) {
        if (c.m_OwnBody)
            c.m_OwnBody->SetTransform(frame.p, frame.q.GetAngle());
        if (layer != c.m_Layer) {
            c.m_Layer = layer;
            Refilter(c);
        }
        return;
    }

    // (Re)build the fixtures.
    if (!c.m_Fixtures.empty())
        DestroyFixture(c);
    b2Body* body = nullptr;
    if (rb) {
        body = rb->m_Body;
        rb->m_MassDirty = true;
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = frame.p;
        def.angle = frame.q.GetAngle();
        c.m_OwnBody = m_World.CreateBody(&def);
        body = c.m_OwnBody;
    }
    c.m_Attached = rb;
    c.m_Layer = layer;
    c.m_Changed = false;
    b2FixtureDef def;
    // Density 1 makes Box2D derive mass from area. On a dynamic body only the proportions between
    // shapes matter, because ApplyMass rescales the total to the component's mass.
    def.density = 1.0f;
    def.friction = std::max(0.0f, c.m_Friction);
    def.restitution = std::max(0.0f, c.m_Bounciness);
    def.isSensor = c.m_IsTrigger;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    // CreateFixture clones the shape, so the local shape objects may go out of scope right after
    // it.
    switch (local.kind) {
        case Geometry::Kind::Polygon: {
            b2PolygonShape shape;
            shape.Set(local.points.data(), static_cast<int32>(local.points.size()));
            def.shape = &shape;
            c.m_Fixtures.push_back(body->CreateFixture(&def));
            break;
        }
        case Geometry::Kind::Circle: {
            b2CircleShape shape;
            shape.m_p = local.center;
            shape.m_radius = local.radius;
            def.shape = &shape;
            c.m_Fixtures.push_back(body->CreateFixture(&def));
            break;
        }
        case Geometry::Kind::Chain:
            // One two-sided edge per neighbouring pair: 4 points give 3 fixtures. The contacts of
            // all these segments are later gathered into a single Touch.
            for (std::size_t i = 0; i + 1 < local.points.size(); ++i) {
                b2EdgeShape shape;
                shape.SetTwoSided(local.points[i], local.points[i + 1]);
                def.shape = &shape;
                c.m_Fixtures.push_back(body->CreateFixture(&def));
            }
            break;
        case Geometry::Kind::None:
            break;
    }
    // Kept for the tolerance test of later syncs. This moves local away, so nothing after it may
    // read the shape.
    c.m_Built = std::make_shared<Geometry>(std::move(local));
}

void PhysicsWorld::ApplyMass(Rigidbody2D& rb) {
    rb.m_MassDirty = false;
    if (!rb.m_Body || rb.m_BodyType != RigidbodyType2D::Dynamic)
        return;
    // Starts from the values Box2D derives from the shapes, so that repeated calls do not scale an
    // already scaled result.
    rb.m_Body->ResetMassData();
    b2MassData data;
    rb.m_Body->GetMassData(&data);
    const float computed = data.mass;
    // Inertia grows in proportion to mass. Shapes totalling 2 with a component mass of 10 give a
    // factor of 5 for the inertia and a mass of 10. With no computed mass the inertia is left
    // alone, which avoids dividing by zero.
    data.I = computed > 0.0f ? data.I * (rb.m_Mass / computed) : data.I;
    data.mass = rb.m_Mass;
    rb.m_Body->SetMassData(&data);
}

void PhysicsWorld::Refilter(Collider2D& collider) {
    // Has Box2D ask ShouldCollide again for existing contacts and look for new pairs, so both a
    // newly forbidden and a newly allowed contact take effect.
    for (b2Fixture* f : collider.m_Fixtures)
        f->Refilter();
    if (!collider.m_Fixtures.empty()) {
        b2Body* body = collider.m_Fixtures.front()->GetBody();
        // Box2D re-filters a pair only while one of its bodies is awake.
        for (b2ContactEdge* e = body->GetContactList(); e; e = e->next)
            if (e->other->GetType() != b2_staticBody)
                e->other->SetAwake(true);
        if (body->GetType() != b2_staticBody)
            body->SetAwake(true);
    }
}

// ---- filter ---------------------------------------------------------------------------------

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    // Both layers must lie in 0 to 31, the size of the mask array and the width of a mask. Both
    // directions are kept equal: forbidding 2 and 5 clears bit 5 of mask 2 and bit 2 of mask 5, so
    // LayersCollide gives the same answer in either order.
    const std::uint32_t bitA = 1u << a;
    const std::uint32_t bitB = 1u << b;
    if (collide) {
        m_LayerMasks[a] |= bitB;
        m_LayerMasks[b] |= bitA;
    } else {
        m_LayerMasks[a] &= ~bitB;
        m_LayerMasks[b] &= ~bitA;
    }
    for (Collider2D* collider : m_Colliders)
        if (collider->m_Layer == a || collider->m_Layer == b)
            Refilter(*collider);
}

void PhysicsWorld::SetIgnorePair(Collider2D& a, Collider2D& b, bool ignore) {
    if (&a == &b)
        return;
    const auto pair = KeyOf(a.InstanceId(), b.InstanceId());
    // Nothing changes, so the refilter and the waking of bodies that comes with it are skipped.
    if (ignore == m_IgnoredPairs.contains(pair))
        return;
    if (ignore)
        m_IgnoredPairs.insert(pair);
    else
        m_IgnoredPairs.erase(pair);
    Refilter(a);
    Refilter(b);
}

bool PhysicsWorld::IsPairIgnored(const Collider2D& a, const Collider2D& b) const {
    return m_IgnoredPairs.contains(KeyOf(a.InstanceId(), b.InstanceId()));
}

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    const auto* a = reinterpret_cast<const Collider2D*>(fa->GetUserData().pointer);
    const auto* b = reinterpret_cast<const Collider2D*>(fb->GetUserData().pointer);
    // Segments of one chain share a collider and must not collide with each other. The layers
    // compared below are those of the last sync, not the objects' current ones.
    if (!a || !b || a == b)
        return false;
    if (!LayersCollide(a->m_Layer, b->m_Layer))
        return false;
    return m_IgnoredPairs.empty() || !IsPairIgnored(*a, *b);
}

// ---- the step -------------------------------------------------------------------------------

void PhysicsWorld::Step(float seconds) {
    Sync();
    // Counted before the world steps, so BeginContact stamps new touches with this step's number
    // and the loop below can tell them from older ones.
    ++m_StepCount;
    m_World.Step(seconds, kVelocityIterations, kPositionIterations);
    WriteBack();

    // Stays describe the latest step, so leftovers of an earlier one are replaced. Enter and Exit
    // events in m_Events accumulate instead, since losing one would break the sequence.
    m_Stays.clear();
    std::vector<const Touch*> staying;
    for (const auto& [key, touch] : m_Touches)
        if (touch.beganStep != m_StepCount)
            staying.push_back(&touch);
    // The map is ordered by instance ids; sorting by begin order delivers the stays in the order
    // in which the touches started.
    std::sort(staying.begin(), staying.end(),
              [](const Touch* x, const Touch* y) { return x->order < y->order; });
    for (const Touch* touch : staying) {
        Event stay;
        stay.kind = EventKind::Stay;
        stay.trigger = touch->trigger;
        stay.sides[0] = touch->sides[0];
        stay.sides[1] = touch->sides[1];
        if (!touch->trigger)
            for (b2Contact* contact : touch->contacts)
                AppendPoints(*contact, touch->sides[0].id, stay.points);
        m_Stays.push_back(std::move(stay));
    }
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody2D* rb : m_Bodies) {
        b2Body& body = *rb->m_Body;
        if (body.GetType() == b2_staticBody || !body.IsAwake())
            continue;
        const b2Vec2 pos = body.GetPosition();
        const float angle = body.GetAngle();
        Transform& t = rb->GetTransform();
        // Only the turn since the last sync is applied, in front of the stored world rotation, so
        // a tilt out of the plane survives. From 0.5 to 0.6 radians this is a turn of about 5.73
        // degrees about z.
        if (angle != rb->m_SyncedAngle) {
            const float turn = (angle - rb->m_SyncedAngle) * kRadToDeg;
            t.SetRotation(Quaternion::FromEuler({0.0f, 0.0f, turn}) * rb->m_SyncedRotation);
        }
        // Box2D knows no z, so the depth from the last sync is put back.
        const Vector3 old = rb->m_SyncedPosition;
        if (pos.x != old.x || pos.y != old.y)
            t.SetPosition({pos.x, pos.y, old.z});
        // Read back instead of storing pos: going through the parents' transforms can round the
        // value, and the next SyncBody would take that difference for a move by hand, resetting
        // and waking the body.
        const Placement p = PlacementOf(t);
        rb->m_SyncedPosition = p.position;
        rb->m_SyncedRotation = p.rotation;
        rb->m_SyncedAngle = angle;
    }
}

// ---- contacts -------------------------------------------------------------------------------

PhysicsWorld::Side PhysicsWorld::MakeSide(Collider2D& collider) const {
    // Layer and id are copied as plain values, so Dispatch can match pairs and Deliver can report
    // a layer even when the collider or its object can no longer be reached.
    Side side;
    side.collider = Ref<Collider2D>(&collider);
    side.object = Ref<GameObject>(&collider.GetGameObject());
    side.body = Ref<Rigidbody2D>(collider.m_Attached);
    side.layer = collider.m_Layer;
    side.id = collider.InstanceId();
    return side;
}

void PhysicsWorld::AppendPoints(b2Contact& contact, std::int32_t firstId, std::vector<ContactPoint2D>& out) {
    const b2Manifold* manifold = contact.GetManifold();
    if (manifold->pointCount == 0)
        return;
    b2WorldManifold wm;
    contact.GetWorldManifold(&wm);
    // Which collider is fixture A can differ between contacts of the same pair, so the normal is
    // flipped whenever A is not firstId. Separations are passed through as Box2D gives them,
    // negative where the shapes overlap.
    const auto* a = reinterpret_cast<const Collider2D*>(contact.GetFixtureA()->GetUserData().pointer);
    const float sign = (a && a->InstanceId() == firstId) ? 1.0f : -1.0f;  // the normal points from A to B
    for (int i = 0; i < manifold->pointCount; ++i)
        out.push_back(
            {{wm.points[i].x, wm.points[i].y}, {wm.normal.x * sign, wm.normal.y * sign}, wm.separations[i]});
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
    auto* a = reinterpret_cast<Collider2D*>(contact->GetFixtureA()->GetUserData().pointer);
    auto* b = reinterpret_cast<Collider2D*>(contact->GetFixtureB()->GetUserData().pointer);
    if (!a || !b)
        return;
    const PairKey key = KeyOf(a->InstanceId(), b->InstanceId());
    // Remembered per contact so that EndContact can find the pair without touching the fixtures'
    // user data.
    m_TouchOf[contact] = key;
    auto [it, fresh] = m_Touches.try_emplace(key);
    Touch& touch = it->second;
    touch.contacts.push_back(contact);
    if (!fresh)
        return;  // another segment of a chain already touches
    // One sensor is enough to make the pair a trigger. The sides follow fixture A and B of this
    // first contact, not the lower-first order of the key.
    touch.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    touch.sides[0] = MakeSide(*a);
    touch.sides[1] = MakeSide(*b);
    touch.order = m_NextTouch++;
    touch.beganStep = m_StepCount;
    Event enter;
    enter.kind = EventKind::Enter;
    enter.trigger = touch.trigger;
    enter.sides[0] = touch.sides[0];
    enter.sides[1] = touch.sides[1];
    // Enter carries the points of the first contact alone, while a Stay gathers those of all
    // contacts of the pair. Triggers have no points.
    if (!touch.trigger)
        AppendPoints(*contact, a->InstanceId(), enter.points);
    m_Events.push_back(std::move(enter));
}

void PhysicsWorld::EndContact(b2Contact* contact) {
    // Also reached outside a step, when a fixture or body with touching contacts is destroyed
    // during a sync or a removal; the Exit then waits in m_Events for the next Dispatch.
    auto found = m_TouchOf.find(contact);
    if (found == m_TouchOf.end())
        return;
    const PairKey key = found->second;
    m_TouchOf.erase(found);
    auto it = m_Touches.find(key);
    if (it == m_Touches.end())
        return;
    Touch& touch = it->second;
    // The pair stays in touch while any contact remains, so sliding from one chain segment to the
    // next raises no Exit.
    std::erase(touch.contacts, contact);
    if (!touch.contacts.empty())
        return;
    Event exit;
    exit.kind = EventKind::Exit;
    exit.trigger = touch.trigger;
    // Taken from the touch and not from the collider, whose m_Attached may already have been
    // cleared by DetachFixtures.
    exit.sides[0] = touch.sides[0];
    exit.sides[1] = touch.sides[1];
    m_Events.push_back(std::move(exit));
    m_Touches.erase(it);
}

void PhysicsWorld::Dispatch() {
    std::vector<Event> events;
    // Swapped out first because callbacks can disable colliders and so queue new Exit events;
    // those land in the emptied member and wait for the next Dispatch instead of disturbing these
    // loops.
    events.swap(m_Events);
    std::vector<Event> stays;
    stays.swap(m_Stays);
    // An Exit followed by an Enter of the same pair (a collider rebuilt, or disabled and enabled
    // again) is a contact that went on: one Stay in place of the Enter.
    std::vector<bool> dropped(events.size(), false);
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind != EventKind::Exit)
            continue;
        // Normalised through KeyOf because a rebuilt pair may come back with its sides swapped.
        const auto pair = KeyOf(events[i].sides[0].id, events[i].sides[1].id);
        for (std::size_t j = i + 1; j < events.size(); ++j) {
            if (KeyOf(events[j].sides[0].id, events[j].sides[1].id) != pair)
                continue;
            // Only the next event of the same pair is considered. Exit then Enter for colliders 3
            // and 7 delivers one Stay, at the Enter's place and with its points. If the pair
            // changed between trigger and solid, both events are delivered as they are.
            if (events[j].kind == EventKind::Enter && events[j].trigger == events[i].trigger) {
                events[j].kind = EventKind::Stay;
                dropped[i] = true;
            }
            break;
        }
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (dropped[i])
            continue;
        Deliver(events[i], 0);
        Deliver(events[i], 1);
    }
    for (const Event& event : stays) {
        Deliver(event, 0);
        Deliver(event, 1);
    }
}

void PhysicsWorld::Deliver(const Event& event, int side) const {
    const Side& own = event.sides[side];
    const Side& other = event.sides[1 - side];
    GameObject* object = own.object.Get();
    // Checked for each delivery, since an earlier callback may have destroyed or deactivated the
    // object. An inactive object therefore gets no Exit either.
    if (!object || !object->ActiveInHierarchy())
        return;
    Collision2D collision;
    collision.collider = other.collider.Get();
    collision.otherCollider = own.collider.Get();
    collision.rigidbody = other.body.Get();
    collision.gameObject = other.object.Get();
    // Falls back to the layer recorded when the touch began if the other object is gone.
    collision.layer = collision.gameObject ? collision.gameObject->Layer() : other.layer;
    collision.contacts = event.points;
    // Stored normals run from side 0 to side 1, which already points at the receiver on side 1.
    // For side 0 they are flipped: (0, -1) becomes (0, 1).
    if (side == 0)
        for (ContactPoint2D& point : collision.contacts)
            point.normal = {-point.normal.x, -point.normal.y};  // from the other towards the receiver
    for (Component* component : object->Components()) {
        auto* receiver = dynamic_cast<Contact2DReceiver*>(component);
        // Tested per component just before its call, because a callback of an earlier component on
        // the same object may have disabled or destroyed this one.
        if (!receiver || !component->IsActiveAndEnabled() || component->IsDestroyed())
            continue;
        const char* hook = nullptr;
        void (Contact2DReceiver::*callback)(const Collision2D&) = nullptr;
        switch (event.kind) {
            case EventKind::Enter:
                hook = event.trigger ? "OnTriggerEnter2D" : "OnCollisionEnter2D";
                callback = event.trigger ? &Contact2DReceiver::OnTriggerEnter2D
                                         : &Contact2DReceiver::OnCollisionEnter2D;
                break;
            case EventKind::Stay:
                hook = event.trigger ? "OnTriggerStay2D" : "OnCollisionStay2D";
                callback = event.trigger ? &Contact2DReceiver::OnTriggerStay2D
                                         : &Contact2DReceiver::OnCollisionStay2D;
                break;
            case EventKind::Exit:
                hook = event.trigger ? "OnTriggerExit2D" : "OnCollisionExit2D";
                callback = event.trigger ? &Contact2DReceiver::OnTriggerExit2D
                                         : &Contact2DReceiver::OnCollisionExit2D;
                break;
        }
        Engine::Guard(hook, *component, [&] { (receiver->*callback)(collision); });
    }
}

}  // namespace engine::physics_detail
