// Ground and bridge contacts of actors made from the real template, on real physics: landing on the
// ground, on a bridge from above and through it from below, walking off; the landing windows and
// the ground-normal rule in tables; the "trigger" child's events reach only its own component.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

#include "ActorTestSupport.h"
#include "battle/ActorComponents.h"
#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/PlayerController.h"
#include "data/UserData.h"

namespace {

class ActorContacts : public ActorContentTest {
protected:
    void SetUp() override {
        ActorContentTest::SetUp();
        UserData::GetInstance().SetUid(1);
        // The floor's top at y 0; a bridge from x -2 to 2, y 2.9 to 3.1.
        ground = Static("floor", "Ground", {0.0f, -0.5f}, {40.0f, 1.0f}, false);
        bridge = Static("bridge", "Bridge", {0.0f, 3.0f}, {4.0f, 0.2f}, true);
    }

    engine::BoxCollider2D* Static(const std::string& name, const char* layer, engine::Vector2 at,
                                  engine::Vector2 size, bool trigger) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->SetLayer(engine::Layers::NameToLayer(layer));
        o->GetTransform().SetPosition({at.x, at.y, 0.0f});
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return box;
    }
    std::shared_ptr<EntityActor> Actor(engine::Vector2 at) {
        auto actor = std::make_shared<EntityActor>(100 + static_cast<int>(++made));
        actor->Pos = at;
        FightManager::GetInstance().CreatePlayer(actor, nullptr);
        EXPECT_TRUE(actor->Obj);
        return actor;
    }
    // Moves the actor so that its box's lowest y is feet.
    static void PlaceFeet(EntityActor& actor, float x, float feet) {
        const auto* box = actor.Obj.Get()->GetComponent<engine::BoxCollider2D>();
        const float lift = box->Offset().y - box->Size().y * 0.5f;
        actor.Obj.Get()->GetTransform().SetPosition({x, feet - lift, 0.0f});
    }
    static float Feet(EntityActor& actor) {
        return actor.Obj.Get()->GetComponent<engine::BoxCollider2D>()->Bounds().min.y;
    }
    // A contact as the physics reports it, from the given collider.
    static engine::Collision2D From(engine::Collider2D* other, std::vector<engine::Vector2> normals = {}) {
        engine::Collision2D c;
        c.collider = other;
        c.gameObject = &other->GetGameObject();
        c.layer = other->GetGameObject().Layer();
        for (engine::Vector2 n : normals)
            c.contacts.push_back({{0.0f, 0.0f}, n, 0.0f});
        return c;
    }

    engine::BoxCollider2D* ground = nullptr;
    engine::BoxCollider2D* bridge = nullptr;
    int made = 0;
};

TEST_F(ActorContacts, AnActorLandsOnTheGroundAndLeavesItByJumping) {
    auto actor = Actor({-6.0f, 1.0f});
    EXPECT_FALSE(actor->IsGround);
    Step(40);
    EXPECT_TRUE(actor->IsGround);
    EXPECT_NEAR(Feet(*actor), 0.0f, 0.02f);
    actor->Rigidbody()->SetVelocity({0.0f, EntityActor::kJumpSpeed});
    Step(3);
    EXPECT_FALSE(actor->IsGround);
    Step(60);
    EXPECT_TRUE(actor->IsGround);
    actor->Clear();
}

TEST_F(ActorContacts, ABridgeHoldsAnActorLandingFromAbove) {
    auto actor = Actor({0.0f, 4.5f});
    Step(40);
    EXPECT_TRUE(actor->IsBridge);
    EXPECT_TRUE(actor->IsGround);
    EXPECT_FLOAT_EQ(actor->Rigidbody()->GravityScale(), 0.0f);
    EXPECT_NEAR(Feet(*actor), 3.1f, 0.01f);
    Step(50);  // held there, step after step
    EXPECT_TRUE(actor->IsBridge);
    EXPECT_NEAR(Feet(*actor), 3.1f, 0.01f);

    // Walking off: the flags go and gravity comes back; the actor falls to the floor.
    actor->Rigidbody()->SetVelocity({6.0f, 0.0f});
    Step(30);
    EXPECT_FALSE(actor->IsBridge);
    EXPECT_FLOAT_EQ(actor->Rigidbody()->GravityScale(), 4.5f);
    Step(60);
    EXPECT_TRUE(actor->IsGround);
    EXPECT_NEAR(Feet(*actor), 0.0f, 0.02f);
    actor->Clear();
}

TEST_F(ActorContacts, AJumpFromBelowPassesUpThroughTheBridgeAndLandsOnItFalling) {
    auto actor = Actor({0.0f, 0.2f});
    Step(30);
    ASSERT_TRUE(actor->IsGround);
    actor->Rigidbody()->SetVelocity({0.0f, EntityActor::kJumpSpeed});
    bool caughtRising = false;
    float highest = 0.0f;
    for (int i = 0; i < 80; ++i) {
        Step(1);
        if (actor->Rigidbody()->Velocity().y > 0.0f && actor->IsBridge)
            caughtRising = true;
        highest = std::max(highest, Feet(*actor));
    }
    EXPECT_FALSE(caughtRising);
    EXPECT_GT(highest, 3.1f);  // rose above the bridge's top
    EXPECT_TRUE(actor->IsBridge);
    EXPECT_NEAR(Feet(*actor), 3.1f, 0.01f);
    actor->Clear();
}

// Landing test A on trigger begin (bridge bottom at 2.9) and B on trigger continue (centre 3.0).
TEST_F(ActorContacts, LandingWindowsOfTheBridge) {
    struct Case {
        const char* name;
        bool staying;
        float feet;
        float x;
        float vy;
        bool lands;
    };
    const Case cases[] = {
        {"begin: feet 0.3 below the bottom", false, 2.6f, 0.0f, -1.0f, true},
        {"begin: feet 0.4 below the bottom", false, 2.5f, 0.0f, -1.0f, false},
        {"begin: rising", false, 2.9f, 0.0f, 1.0f, false},
        {"begin: no horizontal overlap", false, 2.9f, 2.5f, -1.0f, false},
        {"continue: feet 0.15 above the centre", true, 3.15f, 0.0f, -1.0f, true},
        {"continue: feet 0.25 above the centre", true, 3.25f, 0.0f, -1.0f, false},
        {"continue: rising", true, 3.0f, 0.0f, 2.0f, false},
    };
    auto actor = Actor({-10.0f, 6.0f});
    auto* controller = actor->Obj.Get()->GetComponent<PlayerController>();
    engine::Rigidbody2D* body = actor->Rigidbody();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actor->IsGround = actor->IsBridge = false;
        body->SetGravityScale(4.5f);
        body->SetVelocity({0.5f, c.vy});
        PlaceFeet(*actor, c.x, c.feet);
        if (c.staying)
            controller->OnTriggerStay2D(From(bridge));
        else
            controller->OnTriggerEnter2D(From(bridge));
        EXPECT_EQ(actor->IsBridge, c.lands);
        EXPECT_EQ(actor->IsGround, c.lands);
        EXPECT_FLOAT_EQ(body->GravityScale(), c.lands ? 0.0f : 4.5f);
        EXPECT_NEAR(Feet(*actor), c.lands ? 3.1f : c.feet, 1e-5f);
        if (c.lands) {
            EXPECT_FLOAT_EQ(body->Velocity().x, 0.5f);
            EXPECT_FLOAT_EQ(body->Velocity().y, 0.0f);
        }
    }
    // Continue without horizontal overlap: walked off.
    actor->IsGround = actor->IsBridge = true;
    body->SetGravityScale(0.0f);
    body->SetVelocity({0.0f, 0.0f});
    PlaceFeet(*actor, 2.5f, 3.1f);
    controller->OnTriggerStay2D(From(bridge));
    EXPECT_FALSE(actor->IsBridge);
    EXPECT_FALSE(actor->IsGround);
    EXPECT_FLOAT_EQ(body->GravityScale(), 4.5f);
    // Leaving any trigger restores gravity; only a bridge clears the flags.
    engine::BoxCollider2D* other = Static("zone", "Default", {30.0f, 30.0f}, {1.0f, 1.0f}, true);
    actor->IsGround = true;
    body->SetGravityScale(0.0f);
    controller->OnTriggerExit2D(From(other));
    EXPECT_FLOAT_EQ(body->GravityScale(), 4.5f);
    EXPECT_TRUE(actor->IsGround);
    controller->OnTriggerExit2D(From(bridge));
    EXPECT_FALSE(actor->IsGround);
    actor->Clear();
}

TEST_F(ActorContacts, GroundNormalsAndNearZeroSpeed) {
    struct Case {
        const char* name;
        bool staying;
        engine::Vector2 normal;
        float vy;
        bool ground;
    };
    const Case cases[] = {
        {"begin on a floor", false, {0.0f, 1.0f}, -3.0f, true},
        {"begin on a wall", false, {1.0f, 0.0f}, -3.0f, false},
        {"begin on a slope of 0.95", false, {0.312f, 0.95f}, -3.0f, true},
        {"continue on a floor, falling", true, {0.0f, 1.0f}, -3.0f, true},
        {"continue on a floor, rising fast", true, {0.0f, 1.0f}, 2.0f, false},
        {"continue on a wall, still", true, {1.0f, 0.0f}, 0.005f, true},
        {"continue on a wall, sliding", true, {1.0f, 0.0f}, -3.0f, false},
    };
    auto actor = Actor({-10.0f, 8.0f});
    auto* controller = actor->Obj.Get()->GetComponent<PlayerController>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actor->IsGround = false;
        actor->Rigidbody()->SetVelocity({0.0f, c.vy});
        if (c.staying)
            controller->OnCollisionStay2D(From(ground, {c.normal}));
        else
            controller->OnCollisionEnter2D(From(ground, {c.normal}));
        EXPECT_EQ(actor->IsGround, c.ground);
    }
    // The last contact point decides a continuing contact; the end clears the flag.
    actor->Rigidbody()->SetVelocity({0.0f, -3.0f});
    controller->OnCollisionStay2D(From(ground, {{0.0f, 1.0f}, {1.0f, 0.0f}}));
    EXPECT_FALSE(actor->IsGround);
    controller->OnCollisionEnter2D(From(ground, {{0.0f, 1.0f}}));
    controller->OnCollisionExit2D(From(ground));
    EXPECT_FALSE(actor->IsGround);
    actor->Clear();
}

// A bridge-layer trigger that overlaps only the "trigger" child (0.6 wide; the body's box is 0.5):
// the child's component hears it, the player controller never does.
TEST_F(ActorContacts, TheTriggerChildsEventsGoToItsOwnComponentOnly) {
    auto actor = Actor({10.0f, 0.0f});
    Step(10);
    engine::BoxCollider2D* strip = Static("strip", "Bridge", {10.285f, 0.6f}, {0.02f, 0.4f}, true);
    actor->Rigidbody()->SetGravityScale(1.0f);
    Step(3);
    auto* trigger = actor->Obj.Get()
                        ->GetTransform()
                        .Find("trigger")
                        ->GetGameObject()
                        .GetComponent<ActorTriggerController>();
    EXPECT_GT(trigger->TriggerEvents, 0);
    const int before = trigger->TriggerEvents;
    strip->GetGameObject().GetTransform().SetPosition({30.0f, 30.0f, 0.0f});
    Step(3);
    EXPECT_GT(trigger->TriggerEvents, before);  // the child heard the end
    EXPECT_FALSE(actor->IsBridge);
    EXPECT_FLOAT_EQ(actor->Rigidbody()->GravityScale(), 1.0f);  // no trigger end reached the body
    actor->Clear();
}

// InvincibleController: its collider and the actor's ignore each other for the first half second.
TEST_F(ActorContacts, AnInvincibleColliderIgnoresItsActorForHalfASecond) {
    auto actor = Actor({-14.0f, 0.0f});
    engine::BoxCollider2D* shield = Static("shield", "Trap", {-14.0f, 0.6f}, {1.0f, 1.0f}, true);
    auto* invincible = shield->GetGameObject().AddComponent<InvincibleController>();
    invincible->Actor = actor;
    auto* body = actor->Obj.Get()->GetComponent<engine::BoxCollider2D>();
    Step(1);
    EXPECT_TRUE(engine::Physics2D::GetIgnoreCollision(*shield, *body));
    Step(20);  // 0.42 s
    EXPECT_TRUE(engine::Physics2D::GetIgnoreCollision(*shield, *body));
    Step(6);  // past 0.5 s
    EXPECT_FALSE(engine::Physics2D::GetIgnoreCollision(*shield, *body));
    actor->Clear();
}

}  // namespace
