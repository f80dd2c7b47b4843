// Contact and trigger callbacks on real Box2D: landing, stay per step, ignored pairs, sensors, who
// receives what, and how contacts end.
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include "PhysicsFixture.h"

using engine::BoxCollider2D;
using engine::Physics2D;
using engine::Rigidbody2D;
using engine::Vector2;

namespace {

// Steps until pred holds (at most limit steps); returns the steps taken.
template <class Pred>
int StepUntil(PhysicsTest& t, Pred pred, int limit = 200) {
    // Counting from 1 makes a success at least 1, so callers can test the result with
    // ASSERT_GT(..., 0). The predicate is read after a step and not before the first, so a
    // condition that already holds still costs one step.
    for (int i = 1; i <= limit; ++i) {
        t.Step();
        if (pred())
            return i;
    }
    // A timeout gives -1, which fails the callers' check for a positive count.
    return -1;
}

TEST_F(PhysicsTest, AFallingBoxLandsWithTheNormalPointingAtEachReceiver) {
    // The wall's centre is at -0.5 and it is 1 high, so its top lies at y = 0. The crate has a
    // half height of 0.5 and must therefore come to rest at y = 0.5.
    BoxCollider2D* ground = Wall("ground", {0.0f, -0.5f}, {10.0f, 1.0f});
    auto* groundLog = ground->GetGameObject().AddComponent<ContactLog>();
    Rigidbody2D* body = BoxBody("crate", {0.0f, 3.0f}, {1.0f, 1.0f});
    auto* log = body->GetGameObject().AddComponent<ContactLog>();

    ASSERT_GT(StepUntil(*this, [&] { return log->Count("CollisionEnter") > 0; }), 0);
    // The ASSERT above has ended the test if there is no entry, so Last cannot return null here.
    // The reference points into log->entries, so it must be used before the next Step adds to that
    // vector.
    const auto& enter = *log->Last("CollisionEnter");
    EXPECT_EQ(enter.other, "ground");
    // Seen from the crate, collider is the other party and otherCollider is the receiver's own.
    EXPECT_EQ(enter.collision.collider, ground);
    EXPECT_EQ(enter.collision.otherCollider, body->GetGameObject().GetComponent<BoxCollider2D>());
    EXPECT_EQ(enter.collision.rigidbody, nullptr);  // the ground is static
    ASSERT_FALSE(enter.collision.contacts.empty());
    for (const auto& point : enter.collision.contacts) {
        EXPECT_NEAR(point.normal.x, 0.0f, 1e-5f);
        EXPECT_NEAR(point.normal.y, 1.0f, 1e-5f);  // from the ground towards the crate
        EXPECT_NEAR(point.point.y, 0.0f, 0.05f);
    }
    // The ground hears the same contact with the normal pointing at itself.
    const auto* groundEnter = groundLog->Last("CollisionEnter");
    ASSERT_NE(groundEnter, nullptr);
    EXPECT_EQ(groundEnter->other, "crate");
    EXPECT_EQ(groundEnter->collision.rigidbody, body);
    ASSERT_FALSE(groundEnter->collision.contacts.empty());
    EXPECT_NEAR(groundEnter->collision.contacts[0].normal.y, -1.0f, 1e-5f);

    // This comes after the last use of enter and groundEnter, since Stay entries recorded by these
    // steps may move the vectors' storage.
    Step(30);
    EXPECT_NEAR(body->GetTransform().Position().y, 0.5f, 0.02f);  // resting on the ground's top
    EXPECT_NEAR(body->Velocity().y, 0.0f, 0.01f);
    EXPECT_EQ(log->Count("CollisionExit"), 0);
}

TEST_F(PhysicsTest, StayArrivesInEveryStepAfterTheEnterAlsoWhileTheBodySleeps) {
    Wall("ground", {0.0f, -0.5f}, {10.0f, 1.0f});
    // The crate starts 0.1 above the ground. Free fall over 0.1 takes about 0.14 s, roughly 7
    // steps, so the tests that start at 0.6 and run 10 steps have landed by then.
    Rigidbody2D* body = BoxBody("crate", {0.0f, 0.6f}, {1.0f, 1.0f});
    auto* log = body->GetGameObject().AddComponent<ContactLog>();
    ASSERT_GT(StepUntil(*this, [&] { return log->Count("CollisionEnter") == 1; }), 0);
    // StepUntil stops in the step that brings the Enter, so the newest entry carries the frame
    // from which the Stay frames are counted.
    const std::int64_t enterFrame = log->entries.back().frame;
    log->entries.clear();

    Step(80);  // Box2D puts a resting body to sleep after half a second
    // Exactly one callback per step: a missing Stay during sleep, a doubled one or a stray Exit
    // would change the count. It is an ASSERT because the loop relies on the entries.
    ASSERT_EQ(log->entries.size(), 80u);
    for (std::size_t i = 0; i < log->entries.size(); ++i) {
        EXPECT_EQ(log->entries[i].kind, "CollisionStay");
        // One Step is one frame, so entry 0 belongs to enterFrame + 1 and entry 79 to enterFrame +
        // 80. A gap or two callbacks in one frame would break the sequence.
        EXPECT_EQ(log->entries[i].frame, enterFrame + 1 + static_cast<std::int64_t>(i));
        ASSERT_FALSE(log->entries[i].collision.contacts.empty());
        EXPECT_NEAR(log->entries[i].collision.contacts[0].normal.y, 1.0f, 1e-5f);
    }
}

TEST_F(PhysicsTest, AnIgnoredPairNeitherCollidesNorCallsBackUntilRestored) {
    // The ground is 20 wide, so it lies under both the ghost at x = 0 and the other box at x = 4.
    BoxCollider2D* ground = Wall("ground", {0.0f, -0.5f}, {20.0f, 1.0f});
    auto* groundLog = ground->GetGameObject().AddComponent<ContactLog>();
    Rigidbody2D* ghost = BoxBody("ghost", {0.0f, 2.0f}, {1.0f, 1.0f});
    auto* ghostLog = ghost->GetGameObject().AddComponent<ContactLog>();
    Rigidbody2D* other = BoxBody("other", {4.0f, 2.0f}, {1.0f, 1.0f});
    auto* ghostCollider = ghost->GetGameObject().GetComponent<BoxCollider2D>();

    Physics2D::IgnoreCollision(*ghostCollider, *ground);
    // Asked with the arguments swapped, since the ignored pair has no order.
    EXPECT_TRUE(Physics2D::GetIgnoreCollision(*ground, *ghostCollider));
    Step(60);
    // 60 steps are 1.2 s, in which free fall covers about 7 units. From y = 2 the ghost ends near
    // -5, well below the ground's underside at -1.
    EXPECT_LT(ghost->GetTransform().Position().y, -3.0f);  // fell through
    EXPECT_TRUE(ghostLog->entries.empty());
    EXPECT_NEAR(other->GetTransform().Position().y, 0.5f, 0.02f);  // the pair alone is ignored
    for (const auto& e : groundLog->entries)
        EXPECT_EQ(e.other, "other");

    // Restored: the ghost, put back above the ground, lands and reports again.
    Physics2D::IgnoreCollision(*ghostCollider, *ground, false);
    EXPECT_FALSE(Physics2D::GetIgnoreCollision(*ghostCollider, *ground));
    // Position and velocity both have to be reset: after 1.2 s of falling the ghost moves at
    // nearly 12 units per second, and moving it back up does not stop it.
    ghost->GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    ghost->SetVelocity({0.0f, 0.0f});
    ASSERT_GT(StepUntil(*this, [&] { return ghostLog->Count("CollisionEnter") == 1; }), 0);
    EXPECT_EQ(ghostLog->entries[0].other, "ground");
    Step(30);
    EXPECT_NEAR(ghost->GetTransform().Position().y, 0.5f, 0.02f);

    // Ignoring a touching pair ends its contact once, then silence.
    ghostLog->entries.clear();
    // The ghost has been resting on the ground for 30 steps, so this call hits a live contact. The
    // exact list below then demands one Exit and no Stay in the 20 steps that follow.
    Physics2D::IgnoreCollision(*ghostCollider, *ground);
    Step(20);
    EXPECT_EQ(ghostLog->Kinds(), std::vector<std::string>{"CollisionExit ground"});
}

TEST_F(PhysicsTest, ASensorReportsEnterStayAndExitAndDoesNotPush) {
    // The zone covers y from -1 to 1. The crate has a half height of 0.25, so it enters at y =
    // 1.25 after about 30 steps and has left at y = -1.25 after about 47, inside the 60 steps run
    // below.
    BoxCollider2D* zone = Wall("zone", {0.0f, 0.0f}, {4.0f, 2.0f});
    zone->SetIsTrigger(true);
    auto* zoneLog = zone->GetGameObject().AddComponent<ContactLog>();
    Rigidbody2D* body = BoxBody("crate", {0.0f, 3.0f}, {0.5f, 0.5f});
    auto* log = body->GetGameObject().AddComponent<ContactLog>();

    Step(60);
    ASSERT_GE(log->entries.size(), 3u);
    EXPECT_EQ(log->entries.front().kind, "TriggerEnter");
    EXPECT_EQ(log->entries.back().kind, "TriggerExit");
    EXPECT_EQ(log->Count("TriggerEnter"), 1);
    EXPECT_EQ(log->Count("TriggerExit"), 1);
    // With one Enter at the front and one Exit at the back, whatever remains must be Stay. For 20
    // entries that means 18.
    EXPECT_EQ(log->Count("TriggerStay"), static_cast<int>(log->entries.size()) - 2);
    for (const auto& e : log->entries) {
        EXPECT_EQ(e.other, "zone");
        EXPECT_TRUE(e.collision.contacts.empty());
    }
    EXPECT_EQ(zoneLog->Count("TriggerEnter"), 1);
    EXPECT_EQ(zoneLog->Count("TriggerExit"), 1);
    EXPECT_EQ(zoneLog->entries.front().other, "crate");
    // Free fall all the way: v = g t after 60 steps of 20 ms.
    EXPECT_NEAR(body->Velocity().y, -9.81f * 1.2f, 0.05f);
}

TEST_F(PhysicsTest, AChildColliderReportsToItsOwnObjectOnly) {
    Wall("ground", {0.0f, -0.5f}, {10.0f, 1.0f});
    BoxCollider2D* post = Wall("post", {0.0f, 2.0f}, {0.2f, 0.2f});
    post->SetIsTrigger(true);
    Rigidbody2D* body = BoxBody("actor", {0.0f, 0.6f}, {1.0f, 1.0f});
    // Without rotation the child stays straight above the body, which the comparison of the two x
    // positions further down needs.
    body->SetFreezeRotation(true);
    auto* rootLog = body->GetGameObject().AddComponent<ContactLog>();
    // Make sets a world position, so the child sits 1.4 above the actor. When the actor has landed
    // at 0.5 the child is at 1.9 and its box covers 1.65 to 2.15, overlapping the post's 1.9 to
    // 2.1.
    engine::GameObject* child = Make("trigger", {0.0f, 2.0f}, &body->GetTransform());
    auto* childBox = child->AddComponent<BoxCollider2D>();
    childBox->SetSize({0.5f, 0.5f});
    childBox->SetIsTrigger(true);
    auto* childLog = child->AddComponent<ContactLog>();

    Step(10);
    // The child has no Rigidbody2D of its own, so its collider attaches to the one on its parent.
    EXPECT_EQ(childBox->AttachedRigidbody(), body);
    ASSERT_EQ(childLog->Count("TriggerEnter"), 1);
    EXPECT_EQ(childLog->entries.front().other, "post");
    EXPECT_EQ(childLog->Count("CollisionEnter"), 0);
    EXPECT_EQ(rootLog->Count("CollisionEnter"), 1);
    EXPECT_EQ(rootLog->Count("TriggerEnter"), 0);  // the child's trigger is not the root's business
    // The child collider is part of the body: it moves with it.
    body->SetVelocity({5.0f, 0.0f});
    // At 5 units per second, 10 steps cover up to 1 unit. The child is clear of the post after
    // 0.35, half of each width (0.25 + 0.1), so the Exit falls inside these steps.
    Step(10);
    EXPECT_NEAR(childBox->Bounds().Center().x, body->GetTransform().Position().x, 1e-4f);
    EXPECT_EQ(childLog->Count("TriggerExit"), 1);
}

TEST_F(PhysicsTest, ContactsEndWhenAColliderIsDisabledOrItsObjectDestroyed) {
    BoxCollider2D* ground = Wall("ground", {0.0f, -0.5f}, {10.0f, 1.0f});
    // A layer other than Wall's default 0 makes the check at the end meaningful: a layer lost with
    // the object could not pass for 9.
    ground->GetGameObject().SetLayer(9);
    Rigidbody2D* body = BoxBody("crate", {0.0f, 0.6f}, {1.0f, 1.0f});
    auto* log = body->GetGameObject().AddComponent<ContactLog>();
    Step(10);
    ASSERT_EQ(log->Count("CollisionEnter"), 1);

    // Disabled for one frame and enabled again before the next step: the contact goes on.
    ground->SetEnabled(false);
    ground->SetEnabled(true);
    log->entries.clear();
    Step();
    EXPECT_EQ(log->Kinds(), std::vector<std::string>{"CollisionStay ground"});

    // Disabled: Exit after the next step.
    ground->SetEnabled(false);
    // Cleared after the switch and before the step, so the Exit checked below must have been
    // delivered by the step and not by SetEnabled itself.
    log->entries.clear();
    Step();
    EXPECT_EQ(log->Kinds(), std::vector<std::string>{"CollisionExit ground"});
    ground->SetEnabled(true);
    // The crate has been without support for a step, so it is lifted back to its starting height
    // to land anew.
    body->GetTransform().SetPosition({0.0f, 0.6f, 0.0f});
    Step(10);
    ASSERT_EQ(log->Count("CollisionEnter"), 1);

    // The ground's object destroyed (at the end of the frame): the Exit names no object but keeps
    // its layer.
    engine::Object::Destroy(&ground->GetGameObject());
    // The ground still exists during this step and goes away at its end. The entries of this step
    // are dropped, and the next step is the one that has to report the Exit.
    Step();
    log->entries.clear();
    Step();
    ASSERT_EQ(log->entries.size(), 1u);
    EXPECT_EQ(log->entries[0].kind, "CollisionExit");
    // With no object to name, a receiver has to check gameObject and collider for null in an Exit.
    // The layer can still be read because Collision2D carries it as a value.
    EXPECT_EQ(log->entries[0].collision.gameObject, nullptr);
    EXPECT_EQ(log->entries[0].collision.collider, nullptr);
    EXPECT_EQ(log->entries[0].collision.layer, 9);
}

TEST_F(PhysicsTest, ReshapingATouchingColliderKeepsTheContact) {
    Wall("ground", {0.0f, -0.5f}, {10.0f, 1.0f});
    Rigidbody2D* body = BoxBody("actor", {0.0f, 0.6f}, {1.0f, 1.0f});
    auto* log = body->GetGameObject().AddComponent<ContactLog>();
    Step(20);
    log->entries.clear();
    // Size and scale are two separate ways to reshape a collider, so each gets its own step. Both
    // change the width alone: the bottom edge stays on the ground, and an Exit or Enter could come
    // only from the reshaping.
    body->GetGameObject().GetComponent<BoxCollider2D>()->SetSize({1.2f, 1.0f});
    Step();
    body->GetTransform().SetLocalScale({1.1f, 1.0f, 1.0f});
    Step();
    EXPECT_EQ(log->Kinds(), (std::vector<std::string>{"CollisionStay ground", "CollisionStay ground"}));
}

TEST_F(PhysicsTest, TheLayerMatrixDecidesWhichLayersCollide) {
    // PhysicsTest's destructor calls Layers::ResetToBuiltIn, so the test does not have to undo
    // these definitions.
    engine::Layers::Define(8, "Actor");
    engine::Layers::Define(9, "Ground");
    engine::Layers::Define(10, "Bridge");
    Physics2D::IgnoreLayerCollision(8, 9);
    // The matrix is symmetric: set as (8, 9), it is read back as (9, 8).
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(8, 10));
    Wall("ground", {0.0f, -0.5f}, {10.0f, 1.0f}, 9);
    Wall("bridge", {5.0f, -0.5f}, {4.0f, 1.0f}, 10);
    Rigidbody2D* actor = BoxBody("actor", {0.0f, 1.0f}, {1.0f, 1.0f}, 8);
    // At x = 5 this box stands over the end of the ground (up to 5) and over the bridge (3 to 7),
    // whose tops are level. Its layer ignores the ground, so the bridge alone holds it up.
    Rigidbody2D* onBridge = BoxBody("actor2", {5.0f, 1.0f}, {1.0f, 1.0f}, 8);
    auto* log = actor->GetGameObject().AddComponent<ContactLog>();
    Step(40);
    EXPECT_LT(actor->GetTransform().Position().y, -1.0f);
    EXPECT_TRUE(log->entries.empty());
    EXPECT_NEAR(onBridge->GetTransform().Position().y, 0.5f, 0.02f);

    // Allowed again, a body on the ground layer lands.
    Physics2D::IgnoreLayerCollision(8, 9, false);
    actor->GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
    actor->SetVelocity({0.0f, 0.0f});
    Step(40);
    EXPECT_NEAR(actor->GetTransform().Position().y, 0.5f, 0.02f);
    // The log was empty until here, so this one Enter belongs to the landing after the pair was
    // allowed again.
    EXPECT_EQ(log->Count("CollisionEnter"), 1);

    // Layers out of range are refused.
    engine::LogCapture capture;
    Physics2D::IgnoreLayerCollision(8, 40);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "0..31"));
}

// A receiver that throws: the engine logs it and the next receiver still hears the contact.
class ThrowingReceiver : public engine::Component, public engine::Contact2DReceiver {
public:
    // Only the Enter callback is overridden, so later Stay callbacks use the base class's version
    // and do not throw.
    void OnCollisionEnter2D(const engine::Collision2D&) override { throw std::runtime_error("boom"); }
};

TEST_F(PhysicsTest, AThrowingReceiverIsLoggedAndTheNextOneRuns) {
    Wall("ground", {0.0f, -0.5f}, {10.0f, 1.0f});
    Rigidbody2D* body = BoxBody("crate", {0.0f, 0.6f}, {1.0f, 1.0f});
    // Added before the ContactLog, so that the log is the later receiver on the same object and
    // would miss the Enter if the exception ended the delivery.
    body->GetGameObject().AddComponent<ThrowingReceiver>();
    auto* log = body->GetGameObject().AddComponent<ContactLog>();
    engine::LogCapture capture;
    Step(10);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "OnCollisionEnter2D"));
    EXPECT_EQ(log->Count("CollisionEnter"), 1);
}

}  // namespace
