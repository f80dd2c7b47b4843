// Overlap and cast queries on a small fixture map:
//
//   y
//   3 |          +--zone--+ (trigger, layer 11)            / ramp (edge, 5,0 -> 8,3)
//   1 |   (ball)  +------+      [crate]                 /
//   0 +---r=0.5---------ground top (y = 0), x -10..10 -----
//        x=-3           x=0       x=3            x=5
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include "PhysicsFixture.h"

using engine::Collider2D;
using engine::Physics2D;
using engine::RaycastHit2D;
using engine::Vector2;

namespace {

constexpr int kGround = 9;
constexpr int kTrap = 10;
constexpr int kZone = 11;
// Masks have one bit per layer, so layer 9 is 1 << 9 = 512.
constexpr std::uint32_t kGroundMask = 1u << kGround;

class QueriesTest : public PhysicsTest {
public:
    Collider2D* ground = nullptr;
    Collider2D* crate = nullptr;
    Collider2D* ball = nullptr;
    Collider2D* zone = nullptr;
    Collider2D* ramp = nullptr;

    // The order of creation matters: ground, crate, ball, zone, ramp is the order in which the
    // overlap tests expect their hits. A new collider in between would change the expected lists.
    QueriesTest() {
        ground = Wall("ground", {0.0f, -0.5f}, {20.0f, 1.0f}, kGround);
        crate = Wall("crate", {3.0f, 0.5f}, {1.0f, 1.0f}, kGround);
        engine::GameObject* b = Make("ball", {-3.0f, 0.5f});
        b->SetLayer(kTrap);
        // The radius is left at its default. The cast tests count on 0.5, which puts the ball's
        // left edge at x = -3.5.
        ball = b->AddComponent<engine::CircleCollider2D>();
        zone = Wall("zone", {0.0f, 2.0f}, {2.0f, 2.0f}, kZone);
        zone->SetIsTrigger(true);
        engine::GameObject* r = Make("ramp", {0.0f, 0.0f});
        r->SetLayer(kGround);
        auto* edge = r->AddComponent<engine::EdgeCollider2D>();
        // The object sits at the origin, so these local points are world positions as well and the
        // ramp follows y = x - 5.
        edge->SetPoints({{5.0f, 0.0f}, {8.0f, 3.0f}});
        ramp = edge;
    }

    // Keeps the order of the hits, so comparing names also checks the order, and a failure prints
    // names instead of addresses.
    static std::vector<std::string> NamesOf(const std::vector<Collider2D*>& hits) {
        std::vector<std::string> out;
        for (const Collider2D* c : hits)
            out.push_back(c->Name());
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(QueriesTest, OverlapCircleAllFindsEveryTouchingColliderInWorldOrder) {
    struct Case {
        const char* what;
        Vector2 point;
        float radius;
        std::uint32_t mask;
        Names expected;
    };
    // Touching counts as overlap: at y = 1.6 a radius of 0.6 reaches exactly the crate's top at 1,
    // and at 1.61 it misses by 0.01. The point (6, 1.5) is 0.5 / sqrt(2) = 0.354 from the ramp,
    // inside the radius of 0.4.
    const Case cases[] = {
        {"inside the crate", {3.0f, 0.5f}, 0.1f, Physics2D::kAllLayers, {"crate"}},
        {"ground and crate", {2.5f, 0.0f}, 0.2f, Physics2D::kAllLayers, {"ground", "crate"}},
        {"just touching the crate's top", {3.0f, 1.6f}, 0.6f, Physics2D::kAllLayers, {"crate"}},
        {"a hair above it", {3.0f, 1.61f}, 0.6f, Physics2D::kAllLayers, {}},
        {"the trigger zone", {0.0f, 2.0f}, 0.3f, Physics2D::kAllLayers, {"zone"}},
        {"the ramp's segment", {6.0f, 1.5f}, 0.4f, Physics2D::kAllLayers, {"ramp"}},
        {"big circle, every layer",
         {0.0f, 0.0f},
         6.0f,
         Physics2D::kAllLayers,
         {"ground", "crate", "ball", "zone", "ramp"}},
        {"big circle, ground layer", {0.0f, 0.0f}, 6.0f, kGroundMask, {"ground", "crate", "ramp"}},
        {"nothing there", {0.0f, 8.0f}, 1.0f, Physics2D::kAllLayers, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamesOf(Physics2D::OverlapCircleAll(c.point, c.radius, c.mask)), c.expected) << c.what;
}

TEST_F(QueriesTest, OverlapCircleGivesAnyOneHitAndOverlapBoxAllTakesAngles) {
    // This circle touches the ground and the crate, as in the test above. The single result is the
    // first of them in world order.
    EXPECT_EQ(Physics2D::OverlapCircle({2.5f, 0.0f}, 0.2f, Physics2D::kAllLayers), ground);
    EXPECT_EQ(Physics2D::OverlapCircle({0.0f, 8.0f}, 0.2f, Physics2D::kAllLayers), nullptr);

    struct Case {
        const char* what;
        Vector2 point;
        Vector2 size;
        float angle;
        Names expected;
    };
    // Angles are in degrees. Flat, the box covers x -5..5 and y 0.3..0.7 and meets the crate and
    // the ball. Turned by 90 it covers x -0.2..0.2 and y -4.5..5.5 and meets the ground and the
    // zone instead.
    const Case cases[] = {
        {"a wide flat box above the ground", {0.0f, 0.5f}, {10.0f, 0.4f}, 0.0f, {"crate", "ball"}},
        {"the same box turned to stand up", {0.0f, 0.5f}, {10.0f, 0.4f}, 90.0f, {"ground", "zone"}},
        {"a box between the crate and the ramp", {4.2f, 0.5f}, {0.2f, 0.2f}, 0.0f, {}},
        {"a box without area on the crate's side", {3.5f, 0.5f}, {0.0f, 0.0f}, 0.0f, {"crate"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamesOf(Physics2D::OverlapBoxAll(c.point, c.size, c.angle, Physics2D::kAllLayers)),
                  c.expected)
            << c.what;

    // Switched last because a case above needs the trigger zone to be found. The query below is
    // the one that found the zone in the previous test.
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(NamesOf(Physics2D::OverlapCircleAll({0.0f, 2.0f}, 0.3f, Physics2D::kAllLayers)), Names{});
}

TEST_F(QueriesTest, BoxCastGivesTheFirstHitWithPointNormalAndDistance) {
    // The direction has length 2 on purpose: it gives only the heading, and distances stay in
    // world units. The box's front starts at x = 0.25 and the crate's side is at 2.5, so the
    // distance is 2.25 and the fraction 2.25 / 10.
    const RaycastHit2D hit =
        Physics2D::BoxCast({0.0f, 0.5f}, {0.5f, 0.5f}, 0.0f, {2.0f, 0.0f}, 10.0f, kGroundMask);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, crate);
    EXPECT_NEAR(hit.distance, 2.25f, 1e-3f);
    EXPECT_NEAR(hit.fraction, 0.225f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 2.5f, 1e-3f);
    // Two flat sides meet, so there is no single contact point. A y anywhere along the box's side,
    // 0.25 to 0.75, is accepted.
    EXPECT_GE(hit.point.y, 0.25f - 1e-3f);
    EXPECT_LE(hit.point.y, 0.75f + 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 0.0f, 1e-3f);
    // The centroid is the centre of the box at the moment of the hit, not the contact point: 0 +
    // 2.25.
    EXPECT_NEAR(hit.centroid.x, 2.25f, 1e-3f);
    EXPECT_NEAR(hit.centroid.y, 0.5f, 1e-5f);

    // Too short, or masked out: nothing.
    EXPECT_FALSE(Physics2D::BoxCast({0.0f, 0.5f}, {0.5f, 0.5f}, 0.0f, {1.0f, 0.0f}, 2.0f, kGroundMask));
    EXPECT_FALSE(Physics2D::BoxCast({0.0f, 0.5f}, {0.5f, 0.5f}, 0.0f, {1.0f, 0.0f}, 10.0f, 1u << kTrap));
    // Downwards onto the ground: the ground's top, normal up.
    const RaycastHit2D down =
        Physics2D::BoxCast({-6.0f, 3.0f}, {1.0f, 1.0f}, 0.0f, {0.0f, -1.0f}, 10.0f, Physics2D::kAllLayers);
    ASSERT_TRUE(down);
    EXPECT_EQ(down.collider, ground);
    EXPECT_NEAR(down.distance, 2.5f, 1e-3f);
    EXPECT_NEAR(down.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(down.point.y, 0.0f, 1e-3f);
}

TEST_F(QueriesTest, CircleCastAllListsEveryHitNearestFirst) {
    const auto hits =
        Physics2D::CircleCastAll({-6.0f, 0.5f}, 0.25f, {1.0f, 0.0f}, 20.0f, Physics2D::kAllLayers);
    // The circle sweeps y from 0.25 to 0.75, above the ground and below the zone, which starts at
    // 1. That leaves the ball, the crate and the ramp.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, ball);
    // The ball's left edge is at -3.5, so the circle's centre stops at -3.75, which is 2.25 from
    // -6. The crate's side at 2.5 stops it at 2.25 in the same way, which is 8.25 from the start.
    EXPECT_NEAR(hits[0].distance, 2.25f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, -3.5f, 1e-3f);
    EXPECT_EQ(hits[1].collider, crate);
    EXPECT_NEAR(hits[1].distance, 8.25f, 1e-3f);
    EXPECT_EQ(hits[2].collider, ramp);
    // The ramp y = x - 5 is met when the centre is 0.25 from it: x = 5.5 - 0.25 * sqrt(2).
    EXPECT_NEAR(hits[2].distance, 11.5f - 0.25f * std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(hits[2].normal.x, -std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(hits[2].normal.y, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(hits[2].fraction, hits[2].distance / 20.0f, 1e-5f);
}

TEST_F(QueriesTest, BoxCastAllListsEveryHitNearestFirstWithTheOneItStartsIn) {
    // A box standing on the ground, swept right: the ground it touches at the start, then the crate.
    const auto hits =
        Physics2D::BoxCastAll({-1.0f, 0.5f}, {1.0f, 1.0f}, 0.0f, {1.0f, 0.0f}, 10.0f, kGroundMask);
    // The cast goes on behind the crate. The box's front starts at x = -0.5, reaches the crate
    // after 3 and the foot of the ramp at x = 5 after 5.5, within the length of 10.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, ground);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[1].collider, crate);
    EXPECT_NEAR(hits[1].distance, 3.0f, 1e-3f);
    EXPECT_NEAR(hits[1].point.x, 2.5f, 1e-3f);
    EXPECT_EQ(hits[2].collider, ramp);
    // The single cast returns the first of the same hits, so a box that stands on the ground
    // reports the ground and not the obstacle ahead.
    EXPECT_EQ(
        Physics2D::BoxCast({-1.0f, 0.5f}, {1.0f, 1.0f}, 0.0f, {1.0f, 0.0f}, 10.0f, kGroundMask).collider,
        ground);
}

TEST_F(QueriesTest, CastsThatStartInsideAColliderHitItAtDistanceZero) {
    // A box cast from inside the crate: the crate first, distance 0, normal against the direction.
    const RaycastHit2D inside =
        Physics2D::BoxCast({3.0f, 0.5f}, {0.2f, 0.2f}, 0.0f, {0.0f, 2.0f}, 5.0f, kGroundMask);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside.collider, crate);
    EXPECT_EQ(inside.distance, 0.0f);
    EXPECT_EQ(inside.fraction, 0.0f);
    // A start inside has no surface point to report, so both point and centroid are the origin of
    // the cast.
    EXPECT_EQ(inside.point, (Vector2{3.0f, 0.5f}));
    EXPECT_EQ(inside.centroid, (Vector2{3.0f, 0.5f}));
    EXPECT_FLOAT_EQ(inside.normal.x, 0.0f);
    EXPECT_FLOAT_EQ(inside.normal.y, -1.0f);

    // A circle cast from inside the ball lists the ball first, then what lies ahead.
    const auto hits =
        Physics2D::CircleCastAll({-3.0f, 0.5f}, 0.1f, {1.0f, 0.0f}, 7.0f, Physics2D::kAllLayers);
    // After 7 units the centre is at x = 4, short of the ramp, so just two hits are listed. The
    // crate's side at 2.5 less the radius of 0.1 puts the centre at 2.4, which is 5.4 from the
    // start.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, ball);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_FLOAT_EQ(hits[0].normal.x, -1.0f);
    EXPECT_EQ(hits[1].collider, crate);
    EXPECT_NEAR(hits[1].distance, 5.4f, 1e-3f);

    // A shape that only touches at its start counts as inside too.
    const RaycastHit2D touching =
        Physics2D::BoxCast({3.0f, 1.25f}, {0.5f, 0.5f}, 0.0f, {0.0f, 1.0f}, 5.0f, kGroundMask);
    ASSERT_TRUE(touching);
    EXPECT_EQ(touching.collider, crate);
    EXPECT_EQ(touching.distance, 0.0f);
}

TEST_F(QueriesTest, ZeroLengthCastsOnlyReportWhatTheShapeOverlapsAtTheOrigin) {
    struct Case {
        const char* what;
        Vector2 origin;
        Vector2 direction;
        float distance;
        Collider2D* expected;
        Vector2 normal;
    };
    // Inside the crate the normal is the reversed direction, so a zero direction gives a zero
    // normal. A negative length behaves as 0 but keeps its direction, hence (0, -1). The endless
    // cast passes the ball because the mask has just the ground layer.
    const Case cases[] = {
        {"zero distance in the open", {0.0f, 0.5f}, {1.0f, 0.0f}, 0.0f, nullptr, {}},
        {"zero direction in the open", {0.0f, 0.5f}, {0.0f, 0.0f}, 10.0f, nullptr, {}},
        {"zero distance inside the crate", {3.0f, 0.5f}, {1.0f, 0.0f}, 0.0f, crate, {-1.0f, 0.0f}},
        {"zero direction inside the crate", {3.0f, 0.5f}, {0.0f, 0.0f}, 10.0f, crate, {0.0f, 0.0f}},
        {"a negative distance is zero", {3.0f, 0.5f}, {0.0f, 1.0f}, -4.0f, crate, {0.0f, -1.0f}},
        {"an endless cast is capped, not refused",
         {-9.0f, 0.5f},
         {1.0f, 0.0f},
         Physics2D::kInfinity,
         crate,
         {-1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const RaycastHit2D hit =
            Physics2D::BoxCast(c.origin, {0.2f, 0.2f}, 0.0f, c.direction, c.distance, kGroundMask);
        EXPECT_EQ(hit.collider, c.expected) << c.what;
        // The normal is compared for hits alone. Cases that expect nullptr leave it empty.
        if (hit) {
            EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f) << c.what;
            EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f) << c.what;
        }
    }
    const auto circles =
        Physics2D::CircleCastAll({3.0f, 0.5f}, 0.2f, {0.0f, 0.0f}, 10.0f, Physics2D::kAllLayers);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].collider, crate);
}

TEST_F(QueriesTest, QueriesSeeComponentChangesAtOnceAndHandMovesAfterASync) {
    // Moved by hand: seen after SyncTransforms (or the next fixed step).
    Step();
    crate->GetTransform().SetPosition({-8.0f, 0.5f, 0.0f});
    // The physics world still has the crate at its old place, so a query at the new one finds
    // nothing until the sync.
    EXPECT_EQ(NamesOf(Physics2D::OverlapCircleAll({-8.0f, 0.5f}, 0.1f, kGroundMask)), Names{});
    Physics2D::SyncTransforms();
    EXPECT_EQ(NamesOf(Physics2D::OverlapCircleAll({-8.0f, 0.5f}, 0.1f, kGroundMask)), Names{"crate"});
    // Changed through the components: seen at once.
    ball->SetEnabled(false);
    // There is no step and no sync between disabling the ball and this query.
    EXPECT_EQ(Physics2D::OverlapCircle({-3.0f, 0.5f}, 0.1f, Physics2D::kAllLayers), nullptr);

    engine::LogCapture capture;
    // A NaN or infinite input gives an empty result and a warning in the log, not an exception, so
    // a caller sees the same as for a query without hits.
    EXPECT_TRUE(Physics2D::OverlapCircleAll({NAN, 0.0f}, 1.0f).empty());
    EXPECT_FALSE(Physics2D::BoxCast({0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, {INFINITY, 0.0f}, 1.0f));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "must be finite"));
}

}  // namespace
