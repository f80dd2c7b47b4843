// Bodies and colliders against the scene: placement both ways, body types, compound and mirrored
// shapes, bounds, bad values, and the template entries.
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include "PhysicsFixture.h"

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Physics2D;
using engine::Rigidbody2D;
using engine::RigidbodyType2D;
using engine::Vector2;
using engine::Vector3;

namespace {

TEST_F(PhysicsTest, BodiesFollowGravityByTypeAndScale) {
    struct Case {
        const char* what;
        RigidbodyType2D type;
        float gravityScale;
        Vector2 velocity;
        Vector2 expectedAfterOneSecond;
    };
    // Box2D integrates velocity first (semi-implicit Euler): after n steps of h,
    // y = g h^2 n (n + 1) / 2.
    const float fall = -9.81f * 0.02f * 0.02f * 50.0f * 51.0f / 2.0f;
    // With h = 0.02 and n = 50, fall is -9.81 * 0.51 = -5.0031. The textbook g t^2 / 2 would give
    // -4.905, which is far outside the tolerance below.
    const Case cases[] = {
        {"dynamic", RigidbodyType2D::Dynamic, 1.0f, {0.0f, 0.0f}, {0.0f, fall}},
        {"dynamic, gravity scale 4.5", RigidbodyType2D::Dynamic, 4.5f, {0.0f, 0.0f}, {0.0f, 4.5f * fall}},
        {"dynamic, no gravity, moving", RigidbodyType2D::Dynamic, 0.0f, {2.0f, 1.0f}, {2.0f, 1.0f}},
        {"kinematic ignores gravity", RigidbodyType2D::Kinematic, 1.0f, {-1.0f, 0.0f}, {-1.0f, 0.0f}},
        {"static never moves", RigidbodyType2D::Static, 1.0f, {5.0f, 5.0f}, {0.0f, 0.0f}},
    };
    std::vector<Rigidbody2D*> bodies;
    for (const Case& c : cases) {
        Rigidbody2D* rb = BoxBody(c.what, {0.0f, 0.0f}, {0.5f, 0.5f});
        // The bodies stand 10 units apart so that they can't touch. The check below subtracts the
        // same spacing, and both rely on the bodies keeping the order of the cases.
        rb->GetTransform().SetPosition({static_cast<float>(bodies.size()) * 10.0f, 0.0f, 0.0f});
        rb->SetBodyType(c.type);
        rb->SetGravityScale(c.gravityScale);
        rb->SetVelocity(c.velocity);
        bodies.push_back(rb);
    }
    Step(50);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const Vector3 p = bodies[i]->GetTransform().Position();
        EXPECT_NEAR(p.x - static_cast<float>(i) * 10.0f, cases[i].expectedAfterOneSecond.x, 1e-3f)
            << cases[i].what;
        EXPECT_NEAR(p.y, cases[i].expectedAfterOneSecond.y, 1e-3f) << cases[i].what;
    }
    // The static body was given a velocity of (5, 5), but it reads back as zero.
    EXPECT_EQ(bodies[4]->Velocity(), (Vector2{0.0f, 0.0f}));
}

TEST_F(PhysicsTest, TheTransformAndTheBodyFollowEachOther) {
    engine::GameObject* layer = Make("layer", {100.0f, 50.0f});
    layer->GetTransform().SetLocalScale({2.0f, 2.0f, 1.0f});
    engine::GameObject* o = Make("mover", {0.0f, 0.0f}, &layer->GetTransform());
    o->GetTransform().SetLocalPosition({1.0f, 1.0f, 7.0f});
    auto* rb = o->AddComponent<Rigidbody2D>();
    o->AddComponent<BoxCollider2D>();
    rb->SetGravityScale(0.0f);
    rb->SetVelocity({1.0f, 0.0f});
    // The body works in world units: 100 + 2 * 1 = 102 and 50 + 2 * 1 = 52. No step has run yet,
    // so the placement is already right when the body is first asked.
    EXPECT_EQ(rb->Position(), (Vector2{102.0f, 52.0f}));

    Step(50);  // one second at 1 unit/s, written back through the scaled parent
    EXPECT_NEAR(o->GetTransform().Position().x, 103.0f, 1e-3f);
    EXPECT_NEAR(o->GetTransform().Position().y, 52.0f, 1e-4f);
    EXPECT_FLOAT_EQ(o->GetTransform().Position().z, 7.0f);  // depth kept
    // The world position of 103 goes back through the parent as (103 - 100) / 2 = 1.5, so one unit
    // of travel is half a local unit.
    EXPECT_NEAR(o->GetTransform().LocalPosition().x, 1.5f, 1e-3f);

    // Moved by hand: the body is teleported there, keeping its velocity.
    o->GetTransform().SetPosition({0.0f, 0.0f, 7.0f});
    Step();
    // The body starts again from 0 and the kept velocity carries it 1 * 0.02 in the single step.
    EXPECT_NEAR(rb->Position().x, 0.02f, 1e-4f);
    EXPECT_NEAR(o->GetTransform().Position().x, 0.02f, 1e-4f);

    // A spinning body turns its object about z.
    rb->SetAngularVelocity(90.0f);
    Step(50);
    // 90 degrees per second over 50 steps of 0.02 seconds make a quarter turn. The ten steps after
    // freezing would add 18 degrees if the spin went on.
    EXPECT_NEAR(rb->Rotation(), 90.0f, 0.01f);
    EXPECT_NEAR(o->GetTransform().EulerAngles().z, 90.0f, 0.01f);
    rb->SetFreezeRotation(true);
    Step(10);
    EXPECT_NEAR(o->GetTransform().EulerAngles().z, 90.0f, 0.01f);
}

TEST_F(PhysicsTest, DisablingABodyTakesItAndItsCollidersOutAndKeepsItsVelocity) {
    Rigidbody2D* rb = BoxBody("body", {0.0f, 0.0f}, {1.0f, 1.0f});
    rb->SetGravityScale(0.0f);
    rb->SetVelocity({3.0f, 0.0f});
    auto* box = rb->GetGameObject().GetComponent<BoxCollider2D>();
    Step();
    EXPECT_TRUE(box->IsInWorld());
    rb->SetEnabled(false);
    EXPECT_FALSE(rb->IsSimulated());
    // The body stopped at 3 * 0.02 = 0.06, so the query looks exactly where the box would be. It
    // must find nothing, since the collider leaves the world along with its body.
    EXPECT_EQ(Physics2D::OverlapCircle({0.06f, 0.0f}, 0.1f), nullptr);  // not a static box either
    EXPECT_FALSE(box->IsInWorld());
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    Step(5);
    EXPECT_NEAR(rb->GetTransform().Position().x, 0.06f, 1e-4f);
    rb->SetEnabled(true);
    // The velocity is available at once after enabling, before a step has run. The next step then
    // moves the body on from 0.06 to 0.12.
    EXPECT_EQ(rb->Velocity(), (Vector2{3.0f, 0.0f}));
    Step();
    EXPECT_TRUE(box->IsInWorld());
    EXPECT_EQ(box->AttachedRigidbody(), rb);
    EXPECT_NEAR(rb->GetTransform().Position().x, 0.12f, 1e-4f);

    // Without any Rigidbody2D the collider is a static one of its own (the body still moved in the
    // step of the frame that destroyed it).
    engine::Object::Destroy(rb);
    Step();
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    // The last step of the destroyed body took the box from 0.12 to 0.18, and the collider now
    // stands there on its own.
    EXPECT_EQ(Physics2D::OverlapCircle({0.18f, 0.0f}, 0.1f), box);
    EXPECT_TRUE(box->IsInWorld());
    // Five more steps would have added 0.3 at the old velocity. The box stays put, because the
    // velocity went with the body.
    Step(5);
    EXPECT_NEAR(box->Bounds().Center().x, 0.18f, 1e-4f);
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectsPlacementMirroringIncluded) {
    struct Case {
        const char* what;
        Vector3 euler;
        Vector3 scale;
        Vector2 offset;
        Vector2 min;
        Vector2 max;
    };
    // The box has its default size of 1 by 1. In the scaled case the offset (1, 0) moves the
    // centre to (2, 0) and the half sizes become 1 and 1.5, which gives x from 1 to 3 and y from
    // -1.5 to 1.5. The turn about z carries the offset (1, 0) to (0, 1).
    const Case cases[] = {
        {"plain", {0, 0, 0}, {1, 1, 1}, {1.0f, 0.5f}, {0.5f, 0.0f}, {1.5f, 1.0f}},
        {"turned 180 about y mirrors x", {0, 180, 0}, {1, 1, 1}, {1.0f, 0.5f}, {-1.5f, 0.0f}, {-0.5f, 1.0f}},
        {"turned 90 about z", {0, 0, 90}, {1, 1, 1}, {1.0f, 0.0f}, {-0.5f, 0.5f}, {0.5f, 1.5f}},
        {"scaled", {0, 0, 0}, {2, 3, 1}, {1.0f, 0.0f}, {1.0f, -1.5f}, {3.0f, 1.5f}},
        {"negative scale mirrors", {0, 0, 0}, {-1, 1, 1}, {1.0f, 0.0f}, {-1.5f, -0.5f}, {-0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        engine::GameObject* o = Make(c.what, {0.0f, 0.0f});
        o->GetTransform().SetLocalEulerAngles(c.euler);
        o->GetTransform().SetLocalScale(c.scale);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->SetOffset(c.offset);
        // The bounds and the query below are read without a step in between, so both must reflect
        // the placement and offset that were just set.
        const engine::Bounds2D b = box->Bounds();
        EXPECT_NEAR(b.min.x, c.min.x, 1e-5f) << c.what;
        EXPECT_NEAR(b.min.y, c.min.y, 1e-5f) << c.what;
        EXPECT_NEAR(b.max.x, c.max.x, 1e-5f) << c.what;
        EXPECT_NEAR(b.max.y, c.max.y, 1e-5f) << c.what;
        // The physics agrees with the bounds: a point inside them finds the collider.
        EXPECT_EQ(Physics2D::OverlapCircle(b.Center(), 0.01f), box) << c.what;
        // The cases share the origin, so a box left active could answer the next case's query.
        o->SetActive(false);
    }

    // A circle scales with the larger of x and y.
    engine::GameObject* o = Make("circle", {1.0f, 1.0f});
    o->GetTransform().SetLocalScale({0.5f, 2.0f, 1.0f});
    auto* circle = o->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.25f);
    // The larger scale is 2, so the radius is 0.25 * 2 = 0.5 and the width is 1.0.
    EXPECT_NEAR(circle->Bounds().Size().x, 1.0f, 1e-6f);
}

TEST_F(PhysicsTest, ShapesTooSmallOrNotFiniteStayOutWithOneWarning) {
    engine::LogCapture capture;
    // A height of zero leaves this box without an area. The circle and the edge below fail for
    // being tiny instead.
    BoxCollider2D* flat = Wall("flat", {0.0f, 0.0f}, {1.0f, 0.0f});
    engine::GameObject* dot = Make("dot", {3.0f, 0.0f});
    dot->AddComponent<CircleCollider2D>()->SetRadius(0.001f);
    engine::GameObject* line = Make("line", {6.0f, 0.0f});
    auto* edge = line->AddComponent<engine::EdgeCollider2D>();
    edge->SetPoints({{0.0f, 0.0f}, {0.001f, 0.0f}});
    Step(3);
    EXPECT_FALSE(flat->IsInWorld());
    EXPECT_FALSE(edge->IsInWorld());
    // Three shapes are rejected over three steps, yet there are three warnings and not nine: each
    // shape is reported once, not on each step.
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 3u);
    EXPECT_TRUE(capture.Contains("too small"));

    // Fixed later, they join; a non-finite setter is refused.
    flat->SetSize({1.0f, 1.0f});
    // The infinite size is refused as a whole and the size set just before stays, so the box can
    // join the world in the next step.
    flat->SetSize({INFINITY, 1.0f});
    Step();
    EXPECT_TRUE(flat->IsInWorld());
    EXPECT_EQ(flat->Size(), (Vector2{1.0f, 1.0f}));
    EXPECT_TRUE(capture.Contains("must be finite"));
}

TEST_F(PhysicsTest, ComponentsComeFromTemplatesWithTheirFieldsAndCloneWithThem) {
    // Templates name their component types as text, so the types have to be registered before a
    // tree is instantiated.
    engine::RegisterPhysicsComponents();
    std::string error;
    const auto tree = engine::ParseTemplateText(R"({
        "name": "Bullet", "position": [0, 5, 0],
        "components": [
          {"type": "Rigidbody2D", "fields": {"bodyType": "Dynamic", "gravityScale": 0.5, "mass": 2,
                                             "freezeRotation": true, "collisionDetection": "Continuous",
                                             "velocity": [4, 0]}},
          {"type": "CircleCollider2D", "fields": {"radius": 0.2, "offset": [0, 0.1], "bounciness": 0.8,
                                                  "friction": 0.1, "isTrigger": false}},
          {"type": "BoxCollider2D", "fields": {"size": [0.4, 0.1], "isTrigger": true}},
          {"type": "EdgeCollider2D", "fields": {"points": [[0, 0], [1, 1], [2, 0]]}}
        ]})",
                                                &error);
    ASSERT_TRUE(tree) << error;
    engine::GameObject* bullet = engine::InstantiateTree(*tree, "Bullet");
    auto* rb = bullet->GetComponent<Rigidbody2D>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->GravityScale(), 0.5f);
    EXPECT_FLOAT_EQ(rb->Mass(), 2.0f);
    EXPECT_TRUE(rb->FreezeRotation());
    EXPECT_EQ(rb->CollisionDetection(), engine::CollisionDetectionMode2D::Continuous);
    EXPECT_EQ(rb->Velocity(), (Vector2{4.0f, 0.0f}));
    auto* circle = bullet->GetComponent<CircleCollider2D>();
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->Radius(), 0.2f);
    EXPECT_FLOAT_EQ(circle->Bounciness(), 0.8f);
    EXPECT_FLOAT_EQ(circle->Friction(), 0.1f);
    EXPECT_EQ(circle->Offset(), (Vector2{0.0f, 0.1f}));
    // The bullet carries three colliders of different kinds on one body, each with its own trigger
    // flag and fields.
    EXPECT_TRUE(bullet->GetComponent<BoxCollider2D>()->IsTrigger());
    EXPECT_EQ(bullet->GetComponent<engine::EdgeCollider2D>()->Points().size(), 3u);

    engine::GameObject* copy = engine::Object::Instantiate(*bullet);
    bullet->SetActive(false);  // out of the copy's way
    auto* copyBody = copy->GetComponent<Rigidbody2D>();
    ASSERT_NE(copyBody, nullptr);
    // The copy must have a body of its own, holding the same settings, instead of sharing the one
    // of the source.
    EXPECT_NE(copyBody, rb);
    EXPECT_FLOAT_EQ(copyBody->Mass(), 2.0f);
    EXPECT_EQ(copyBody->Velocity(), (Vector2{4.0f, 0.0f}));
    EXPECT_FLOAT_EQ(copy->GetComponent<CircleCollider2D>()->Radius(), 0.2f);
    Step(50);
    // At 4 units per second the copy covers 4 units in one second. Gravity is still on at half
    // scale, so y is left unchecked.
    EXPECT_NEAR(copy->GetTransform().Position().x, 4.0f, 1e-3f);

    // A bad value in a template is reset with a warning; a wrong shape is skipped.
    engine::LogCapture capture;
    const auto bad = engine::ParseTemplateText(
        R"({"name": "Bad", "components": [{"type": "Rigidbody2D", "fields": {"mass": -1, "bodyType": "Floating"}}]})",
        &error);
    ASSERT_TRUE(bad) << error;
    // The mass of -1 is a number but not a valid mass, so it goes back to 1. "Floating" names no
    // body type, so that field is skipped and the body stays Dynamic.
    engine::GameObject* badObject = engine::InstantiateTree(*bad, "Bad");
    EXPECT_FLOAT_EQ(badObject->GetComponent<Rigidbody2D>()->Mass(), 1.0f);
    EXPECT_EQ(badObject->GetComponent<Rigidbody2D>()->BodyType(), RigidbodyType2D::Dynamic);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "bodyType"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "reset to their defaults"));
}

TEST_F(PhysicsTest, MassDecidesWhoPushesWhom) {
    // Two bodies meet head on at the same speed: the heavier keeps going its way.
    Rigidbody2D* light = BoxBody("light", {-1.0f, 0.0f}, {0.5f, 0.5f});
    Rigidbody2D* heavy = BoxBody("heavy", {1.0f, 0.0f}, {0.5f, 0.5f});
    // Without gravity the contact between the two is what changes their velocities, which the
    // momentum check relies on.
    for (Rigidbody2D* rb : {light, heavy})
        rb->SetGravityScale(0.0f);
    light->SetMass(1.0f);
    heavy->SetMass(10.0f);
    light->SetVelocity({2.0f, 0.0f});
    heavy->SetVelocity({-2.0f, 0.0f});
    // The centres start 2 units apart and close at 4 units per second, so the bodies meet within
    // this one second.
    Step(50);
    EXPECT_LT(light->Velocity().x, 0.0f);
    EXPECT_LT(heavy->Velocity().x, 0.0f);
    // Before the hit the total is 1 * 2 + 10 * -2 = -18. A collision must keep that sum however
    // the speeds are shared out.
    EXPECT_NEAR(light->Velocity().x * 1.0f + heavy->Velocity().x * 10.0f, 2.0f - 20.0f, 1e-3f);  // momentum
}

}  // namespace
