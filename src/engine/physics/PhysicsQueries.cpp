// Overlap and cast queries of the physics world (rules in Physics2D.h).
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/physics/PhysicsWorld.h"

namespace engine::physics_detail {
namespace {

// A gap below this (world units) counts as touching.
constexpr float kTouch = 1e-4f;
// Bounds the work of one sweep; a sweep that uses up these steps reports no hit.
constexpr int kMaxCastIterations = 64;

// Gathers the candidates of a bounding-box query. Box2D tests enlarged boxes, so a fixture listed
// here may still be clear of the shape and needs the exact distance test. A fixture with several
// children can be listed once for each child.
class CollectFixtures final : public b2QueryCallback {
public:
    std::vector<b2Fixture*> fixtures;
    bool ReportFixture(b2Fixture* fixture) override {
        fixtures.push_back(fixture);
        // True keeps the query going; false would end it at the first fixture.
        return true;
    }
};

// A distance proxy without Box2D's collision skin, so that boxes and edges are exact.
b2DistanceProxy ProxyOf(const b2Shape& shape, int child) {
    b2DistanceProxy proxy;
    proxy.Set(&shape, child);
    // A circle keeps its radius, because there it is the real size and the core is only the
    // centre.
    if (shape.GetType() != b2Shape::e_circle)
        proxy.m_radius = 0.0f;
    return proxy;
}

// The gap between two shapes (negative radii overlap counts as 0) and the closest points of their
// cores (the polygons, or the circles' centres).
struct Gap {
    float gap = 0.0f;
    b2Vec2 coreA{0.0f, 0.0f};
    b2Vec2 coreB{0.0f, 0.0f};
    float coreDistance = 0.0f;
};

// Measures between the cores and subtracts the radii by hand, so that the core distance stays
// available for Sweep's normal. A circle of radius 0.5 with its centre 2 above a box face has
// coreDistance 2 and gap 1.5.
Gap Distance(const b2DistanceProxy& a, const b2Transform& xfA, const b2DistanceProxy& b,
             const b2Transform& xfB) {
    b2DistanceInput input;
    input.proxyA = a;
    input.proxyB = b;
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = false;
    b2SimplexCache cache;
    // b2Distance reads the cache as a starting guess, so an empty one has to say so.
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    Gap g;
    g.coreA = output.pointA;
    g.coreB = output.pointB;
    g.coreDistance = output.distance;
    g.gap = std::max(0.0f, output.distance - a.m_radius - b.m_radius);
    return g;
}

// The other fields count only when hit is true. The fraction is the share of the translation
// travelled, 0 to 1; the point lies on the target and the normal points from the target to the
// caster.
struct CastResult {
    bool hit = false;
    float fraction = 0.0f;
    b2Vec2 point{0.0f, 0.0f};
    b2Vec2 normal{0.0f, 0.0f};
};

// Sweeps caster (at start, moved by translation) against the fixed target by conservative
// advancement: the distance between two convex shapes, one translating, is convex along the sweep,
// so stepping by gap / closing speed never passes the first touch.
CastResult Sweep(const b2DistanceProxy& target, const b2Transform& xfTarget, const b2DistanceProxy& caster,
                 const b2Transform& start, const b2Vec2& translation) {
    CastResult result;
    float lambda = 0.0f;
    b2Transform xf = start;
    b2Vec2 normal{0.0f, 0.0f};
    for (int i = 0; i < kMaxCastIterations; ++i) {
        xf.p = start.p + lambda * translation;
        const Gap g = Distance(target, xfTarget, caster, xf);
        // The direction between the cores is clean while they are apart by more than a hair.
        if (g.coreDistance > 10.0f * kTouch || normal.LengthSquared() == 0.0f) {
            // Cores that already meet at the start give no direction, so the normal stays zero.
            // Cast replaces it in that case, as the fraction is 0.
            if (g.coreDistance > 0.0f)
                normal = (1.0f / g.coreDistance) * (g.coreB - g.coreA);
        }
        // Tested before any step is taken, so a shape touching at the start returns a fraction of
        // exactly 0, which Cast compares against.
        if (g.gap < kTouch) {
            result.hit = true;
            result.fraction = lambda;
            result.normal = normal;
            // For a circle the core is its centre, so the radius along the normal leads to the
            // surface. Other targets have radius 0 and the core point is already on it.
            result.point = g.coreA + target.m_radius * normal;
            return result;
        }
        const float closing = -b2Dot(translation, normal);
        // A zero translation also ends here, so a cast without length tests only the starting
        // place.
        if (closing <= 0.0f)
            return result;  // moving apart from here on
        // A circle of radius 0.5 starting with its centre 3 above a flat edge and moving 5
        // straight down has gap 2.5 and closing 5. Lambda becomes 0.5, and the next round finds
        // gap 0 and reports the hit.
        lambda += g.gap / closing;
        if (lambda > 1.0f)
            return result;
    }
    return result;
}

}  // namespace

// The shape must be given in world coordinates and have a single child, since only child 0 is
// used.
std::vector<Collider2D*> PhysicsWorld::Overlap(const b2Shape& shape, std::uint32_t mask, bool firstOnly) {
    // Has to come before QueryAABB, or the query would miss colliders changed since the last step.
    SyncChanges();
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    shape.ComputeAABB(&box, identity, 0);
    CollectFixtures found;
    m_World.QueryAABB(&found, box);
    const b2DistanceProxy query = ProxyOf(shape, 0);
    std::vector<Collider2D*> hits;
    for (b2Fixture* fixture : found.fixtures) {
        auto* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (!collider || !((mask >> collider->m_Layer) & 1u) ||
            (fixture->IsSensor() && !m_QueriesHitTriggers))
            continue;
        // One collider may come up several times, through several fixtures or children, but is
        // returned once.
        if (std::find(hits.begin(), hits.end(), collider) != hits.end())
            continue;
        const b2Shape& target = *fixture->GetShape();
        const b2Transform& xf = fixture->GetBody()->GetTransform();
        for (int child = 0; child < target.GetChildCount(); ++child) {
            if (Distance(ProxyOf(target, child), xf, query, identity).gap < kTouch) {
                hits.push_back(collider);
                break;
            }
        }
    }
    // Sorting by m_Order makes the result independent of the order in which Box2D's tree reports
    // fixtures. The cut to one hit must come after it.
    std::sort(hits.begin(), hits.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->m_Order < b->m_Order; });
    if (firstOnly && hits.size() > 1)
        hits.erase(hits.begin() + 1, hits.end());
    return hits;
}

std::vector<RaycastHit2D> PhysicsWorld::Cast(const b2Shape& shape, b2Vec2 origin, float angle,
                                             b2Vec2 direction, float distance, std::uint32_t mask,
                                             bool firstOnly) {
    SyncChanges();
    const float length = direction.Length();
    b2Vec2 unit{0.0f, 0.0f};
    if (length >= 1e-6f)
        unit = (1.0f / length) * direction;
    else
        distance = 0.0f;
    const b2Vec2 translation = distance * unit;

    b2Transform start;
    start.Set(origin, angle);
    b2Transform end = start;
    end.p = origin + translation;
    b2AABB box;
    shape.ComputeAABB(&box, start, 0);
    b2AABB endBox;
    shape.ComputeAABB(&endBox, end, 0);
    // The shape moves without turning, so the box around its start and end bounds covers the whole
    // path.
    box.Combine(endBox);
    CollectFixtures found;
    m_World.QueryAABB(&found, box);

    const b2DistanceProxy caster = ProxyOf(shape, 0);
    // Keeps the earliest hit of each collider: children hit at 0.6 and then 0.4 leave 0.4. The map
    // is ordered by address, so the hits still need the sort below.
    std::map<Collider2D*, CastResult> best;
    for (b2Fixture* fixture : found.fixtures) {
        auto* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (!collider || !((mask >> collider->m_Layer) & 1u) ||
            (fixture->IsSensor() && !m_QueriesHitTriggers))
            continue;
        const b2Shape& target = *fixture->GetShape();
        const b2Transform& xf = fixture->GetBody()->GetTransform();
        for (int child = 0; child < target.GetChildCount(); ++child) {
            const CastResult r = Sweep(ProxyOf(target, child), xf, caster, start, translation);
            if (!r.hit)
                continue;
            auto [it, fresh] = best.try_emplace(collider, r);
            if (!fresh && r.fraction < it->second.fraction)
                it->second = r;
        }
    }

    std::vector<RaycastHit2D> hits;
    for (const auto& [collider, r] : best) {
        RaycastHit2D hit;
        hit.collider = collider;
        hit.fraction = r.fraction;
        hit.distance = r.fraction * distance;
        if (r.fraction == 0.0f) {  // started inside (or touching): the documented rule
            hit.point = {origin.x, origin.y};
            hit.normal = {-unit.x, -unit.y};
            hit.centroid = hit.point;
        } else {
            hit.point = {r.point.x, r.point.y};
            hit.normal = {r.normal.x, r.normal.y};
            // With unit (1, 0), distance 10 and fraction 0.25, the hit distance is 2.5 and the
            // centroid lies 2.5 to the right of origin.
            const b2Vec2 c = origin + hit.distance * unit;
            hit.centroid = {c.x, c.y};
        }
        hits.push_back(hit);
    }
    std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        // Colliders at equal distance, such as several overlapped at the start, come in the order
        // they entered the world.
        return a.collider->m_Order < b.collider->m_Order;
    });
    if (firstOnly && hits.size() > 1)
        hits.erase(hits.begin() + 1, hits.end());
    return hits;
}

}  // namespace engine::physics_detail
