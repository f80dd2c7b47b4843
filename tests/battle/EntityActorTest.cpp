// The actor model on the sample tables: its arithmetic (speed by level, hit points, experience,
// ability points, skin factors), the velocity it gives its real body (direction from the wire,
// buffs, sprint, jump) and its placement and correction from key frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

#include "ActorTestSupport.h"
#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/SyncData.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

// The uid that SetUp stores in UserData. An actor made with it counts as the player's own: its
// IsUser is true, its experience changes raise RefreshExp, and key frames do not correct it while
// it stands on the ground. kOther is simply a uid that differs from it.
constexpr std::int64_t kOwnUid = 9001;
constexpr std::int64_t kOther = 42;

// Fixture for tests that share three singletons: UserData, FightManager and SyncData. What a test
// leaves in them would reach the next one, so SetUp gives each test a fresh fight and TearDown
// takes the key frame and the room away again.
class ActorModel : public ActorContentTest {
protected:
    // The base fixture runs first here and last in TearDown, so the fight is built up and taken
    // down while the base's set-up still stands. The uid is stored before a test makes its first
    // actor.
    void SetUp() override {
        ActorContentTest::SetUp();
        UserData::GetInstance().SetUid(kOwnUid);
        FightManager::GetInstance().InitGameFight();
        // A plain field of the singleton, so it keeps what an earlier test assigned unless it is
        // set here. It decides whether a robot's actor is corrected by key frames.
        FightManager::GetInstance().IsMainClient = false;
    }
    void TearDown() override {
        // The key frame sits in a singleton and holds shared actions, so it is dropped before the
        // room is left. Otherwise the next test's first Update would still find it.
        SyncData::Instance().CurrentPerFrame.reset();
        FightManager::GetInstance().LeaveRoom();
        ActorContentTest::TearDown();
    }

    // An actor with a bare object carrying a dynamic body (gravity off, so speeds stay as set).
    std::shared_ptr<EntityActor> WithBody(std::int64_t uid, float y = 2.0f) {
        auto actor = std::make_shared<EntityActor>(uid);
        engine::GameObject* object = engine::GameObject::Create("actor");
        // The default height of 2 keeps the actor above 0. At 0 or below, a key frame that carries
        // a position would place it, whoever it belongs to.
        object->GetTransform().SetPosition({0.0f, y, 0.0f});
        auto* body = object->AddComponent<engine::Rigidbody2D>();
        body->SetGravityScale(0.0f);
        object->AddComponent<engine::BoxCollider2D>();
        // Update applies nothing to an actor without its object, so this assignment is what makes
        // the step, and the speeds the tests read from the body, take effect.
        actor->Obj = object;
        return actor;
    }

    // Makes a key frame current holding one action, as the battle step does.
    static void Current(std::shared_ptr<UdpSprotoType::PlayerAction> action) {
        PerFrame frame;
        frame.Frame = 1;
        // Read before the move in the next statement. Inside one call the order of evaluating
        // arguments is not fixed, so action->uid() there could meet a pointer that is already
        // empty.
        const std::int64_t uid = action->uid();
        frame.AddPlayerAction(uid, std::move(action));
        // Replaces the whole previous frame, so an actor whose uid is not in the new frame finds
        // no entry. GameFrame goes back to 0 with it, so each use starts from the same step.
        SyncData::Instance().CurrentPerFrame = std::move(frame);
        SyncData::Instance().GameFrame = 0;
    }
    // Builds one wire entry. The direction is in hundredths, so 100 means 1 to the right and -100
    // means 1 to the left. In the bits, 0x1 is the jump. A position is left out, and a test that
    // needs one adds it.
    static std::shared_ptr<UdpSprotoType::PlayerAction> Action(std::int64_t uid, std::int64_t dir,
                                                               std::int64_t bits = 0) {
        auto action = std::make_shared<UdpSprotoType::PlayerAction>();
        action->SetUid(uid);
        action->SetDir(dir);
        action->SetActions(bits);
        return action;
    }
};

// Speed depends on how often SetLevel is called, not on the level reached: each call takes one
// percent off. Level 5 in one call gives -1, five single steps give -5, and assigning level 0
// twice gives -2. Merging or skipping repeated assignments would therefore change how fast an
// actor moves.
TEST_F(ActorModel, SpeedFollowsEveryLevelAssignment) {
    struct Case {
        const char* name;
        std::function<void(EntityActor&)> apply;
        std::int32_t speedPercent;
        // Speed() is 100 plus AddSpeedPercent in the cases without a skin, such as 100 - 5 = 95.
        // Skin 616 reaches 110 while the percent stays 0, so skin factors are kept apart from that
        // field.
        float speed;     // Speed(): 100 base
        // A twentieth of Speed(): 100 gives 5 and 103 gives 5.15.
        float velocity;  // horizontal world units per second at direction 1
    };
    const Case cases[] = {
        {"fresh", [](EntityActor&) {}, 0, 100.0f, 5.0f},
        {"level 5 once", [](EntityActor& a) { a.SetLevel(5); }, -1, 99.0f, 4.95f},
        {"five single level-ups",
         [](EntityActor& a) {
             for (int i = 1; i <= 5; ++i)
                 a.SetLevel(a.Level() + 1);
         },
         -5, 95.0f, 4.75f},
        {"the same level again", [](EntityActor& a) { a.SetLevel(0), a.SetLevel(0); }, -2, 98.0f, 4.9f},
        {"one speed point (3 %)", [](EntityActor& a) { a.SetAddPoint(2, 1); }, 3, 103.0f, 5.15f},
        {"skin 616: two speed factors", [](EntityActor& a) { a.SetSkinId(616); }, 0, 110.0f, 5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto actor = WithBody(kOther);
        c.apply(*actor);
        // Sets the direction directly, with no key frame, so the velocity checked below depends on
        // the speed alone. Without a direction there would be no horizontal movement to compare.
        actor->SetDir(1);
        EXPECT_EQ(actor->AddSpeedPercent, c.speedPercent);
        EXPECT_FLOAT_EQ(actor->Speed(), c.speed);
        EXPECT_FLOAT_EQ(actor->GetVelocity(false).x, c.velocity);
    }
}

// Each row starts from a new actor at level 0 with 100 of 100 hit points, then applies its calls
// from left to right. The rows fix the rounding as well: 50 * 105 / 100 is 52.5 and is kept as 52,
// and 105 raised by 5 % is 110.25 and is kept as 110.
TEST_F(ActorModel, HitPointsExperienceAndPointsFollowTheirRules) {
    struct Case {
        const char* name;
        std::function<void(EntityActor&)> apply;
        std::int32_t hp, maxHp, level, exp;
    };
    // One assignment of experience gains at most one level here. At level 3 MaxExp is 60, so 150
    // leaves 150 - 60 = 90 and level 4. At level 20 the amount is still taken off, 1000 leaving 0,
    // but the level does not rise.
    const Case cases[] = {
        {"fresh: full hit points of ability row 1", [](EntityActor&) {}, 100, 100, 0, 0},
        {"hit points clamp to the maximum", [](EntityActor& a) { a.SetCurrentHp(250); }, 100, 100, 0, 0},
        {"no lower clamp", [](EntityActor& a) { a.SetCurrentHp(-5); }, -5, 100, 0, 0},
        {"an hp point keeps the ratio (50 of 100 -> 52 of 105)",
         [](EntityActor& a) { a.SetCurrentHp(50), a.SetAddPoint(1, 1); }, 52, 105, 0, 0},
        {"skin 614 scales the initial hit points by 5 %", [](EntityActor& a) { a.SetSkinId(614); }, 105, 105,
         0, 0},
        {"the same skin twice compounds", [](EntityActor& a) { a.SetSkinId(614), a.SetSkinId(614); }, 110,
         110, 0, 0},
        {"Reset rebuilds from the base values",
         [](EntityActor& a) { a.SetSkinId(614), a.SetSkinId(614), a.Reset(); }, 105, 105, 0, 0},
        {"2.5 x MaxExp at level 3: one level, 1.5 x the old MaxExp left",
         [](EntityActor& a) { a.SetLevel(3), a.SetCurrentExp(150); }, 100, 100, 4, 90},
        {"at level 20 MaxExp is taken off, the level stays",
         [](EntityActor& a) { a.SetLevel(20), a.SetCurrentExp(1000); }, 100, 100, 20, 0},
        {"below MaxExp nothing happens", [](EntityActor& a) { a.SetCurrentExp(19); }, 100, 100, 0, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bare actor without an object is enough, because these values are worked out without
        // Update or a body.
        EntityActor actor(kOther);
        c.apply(actor);
        EXPECT_EQ(actor.CurrentHp(), c.hp);
        EXPECT_EQ(actor.MaxHp(), c.maxHp);
        EXPECT_EQ(actor.Level(), c.level);
        EXPECT_EQ(actor.CurrentExp(), c.exp);
    }

    EntityActor points(kOther);
    // One call more than the limit. Ten points of kind 4 are accepted at 5 percent of range each,
    // which gives 50, and the eleventh must leave both the count and the percent as they are.
    for (int i = 0; i < 11; ++i)
        points.SetAddPoint(4, 1);
    points.SetAddPoint(7, 1);  // not a kind
    EXPECT_EQ(points.AddPoints[4], 10);
    EXPECT_EQ(points.AddRangePercent, 50);  // the eleventh changed nothing
    // The total counts accepted points only: neither the eleventh point nor the one of kind 7 is
    // in it.
    EXPECT_EQ(points.GetAddPoints(), 10);
    // Each percent of range adds 0.0066 to a base size of 1, so 50 percent gives 1.33.
    EXPECT_FLOAT_EQ(points.BulletSize(), 1.0f + 50 * 0.0066f);

    EntityActor levelled(kOther);
    levelled.SetLevel(3);
    levelled.SetCurrentExp(10);
    // The sum takes in the row of the current level too: 30 + 45 + 60 for levels 1 to 3, plus the
    // 10 held now, makes 145.
    EXPECT_EQ(levelled.TotalExp(), 10 + 30 + 45 + 60);  // the level rows 1 to 3
}

TEST_F(ActorModel, SavedHitPointsAndRefreshedPointsReachTheActorsOfTheirUids) {
    FightData& info = *FightManager::GetInstance().FightInfo();
    auto known = std::make_shared<EntityActor>(kOther);
    info.ActorEntityDic().Add(known);
    platform::sproto::RecordList<UdpSprotoType::Pair> pairs;
    // K is the uid and V the hit points. kOther appears twice to show the order of application,
    // and 777 has no actor yet and a value above its maximum.
    for (auto [k, v] : {std::pair<std::int64_t, std::int64_t>{kOther, 40}, {777, 250}, {kOther, 30}}) {
        auto pair = std::make_shared<UdpSprotoType::Pair>();
        pair->SetK(k);
        pair->SetV(v);
        pairs.push_back(pair);
    }
    // The uid argument names nobody in particular; the pairs apply in order, the last one wins.
    info.SaveEntityHp(12345, pairs);
    EXPECT_EQ(known->CurrentHp(), 30);
    // An unknown uid gets a new actor without an object; its value is clamped to its maximum.
    EntityActor* made = info.ActorEntityDic().Find(777);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Obj.Get(), nullptr);
    EXPECT_EQ(made->CurrentHp(), made->MaxHp());
    // The uid argument must not create an actor as a side effect; only the uids in the pairs do.
    EXPECT_EQ(info.ActorEntityDic().Find(12345), nullptr);

    // One point of the named ability per call, for a known or a new uid.
    info.RefreshPoints(kOther, 4);
    info.RefreshPoints(kOther, 4);
    // No actor has this uid yet, so the call has to make one and then give it the point: one point
    // of kind 1 raises MaxHp from 100 to 105.
    info.RefreshPoints(888, 1);
    EXPECT_EQ(known->AddPoints[4], 2);
    EXPECT_EQ(known->AddRangePercent, 10);
    ASSERT_NE(info.ActorEntityDic().Find(888), nullptr);
    EXPECT_EQ(info.ActorEntityDic().Find(888)->AddPoints[1], 1);
    EXPECT_EQ(info.ActorEntityDic().Find(888)->MaxHp(), 105);
}

TEST_F(ActorModel, EventsGoOutOnEveryAssignmentAndExpOnlyForTheOwnActor) {
    int hp = 0, exp = 0, levels = 0;
    // The listeners capture this test's local counters by reference, and the dispatcher outlives
    // the test. They are therefore removed at the end, and the checks between are EXPECT, which
    // does not return early and skip the removal.
    EventListener<std::int64_t> onHp(this, 1, [&](std::int64_t) { ++hp; });
    EventListener<> onExp(this, 2, [&] { ++exp; });
    EventListener<std::int64_t> onLevel(this, 3, [&](std::int64_t) { ++levels; });
    EventsDispatcher::AddEventListener(FightEvent::HpChange, onHp);
    EventsDispatcher::AddEventListener(FightEvent::RefreshExp, onExp);
    EventsDispatcher::AddEventListener(FightEvent::LevelUp, onLevel);
    EntityActor own(kOwnUid);
    EntityActor other(kOther);
    EXPECT_EQ(hp, 0);  // the skin refills hit points without the event
    // The actor already has 100 hit points, so both calls assign the value it holds. The event
    // still goes out each time, which the count of 2 below relies on.
    own.SetCurrentHp(100);
    own.SetCurrentHp(100);
    // 25 is enough for the first level, so this raises LevelUp as well as RefreshExp. The other
    // actor's 25 also raises LevelUp but no RefreshExp, which gives levels 2 and exp 1.
    own.SetCurrentExp(25);
    other.SetCurrentExp(25);
    EXPECT_EQ(hp, 2);
    EXPECT_EQ(exp, 1);
    EXPECT_EQ(levels, 2);
    EXPECT_TRUE(own.IsUser);
    EXPECT_FALSE(other.IsUser);
    EventsDispatcher::RemoveEventListener(FightEvent::HpChange, onHp);
    EventsDispatcher::RemoveEventListener(FightEvent::RefreshExp, onExp);
    EventsDispatcher::RemoveEventListener(FightEvent::LevelUp, onLevel);
}

// One step of an actor on its real body: the direction from the wire, then the velocity that the
// buffs, the sprint and the jump give.
TEST_F(ActorModel, TheStepDrivesTheBodyFromTheWireAndTheBuffs) {
    // faceRightBefore matters because a sprint goes the way the figure faces, even with no
    // direction on the wire. The values after the step show what the wire direction and the buffs
    // made of it.
    struct Case {
        const char* name;
        std::int64_t wireDir;
        std::int64_t bits;
        std::vector<std::int32_t> buffs;
        bool ground;
        bool faceRightBefore;
        engine::Vector2 velocity;
        bool faceRightAfter;
        std::int32_t dir;  // Dir() after the step
    };
    // From a speed of 5, +50 % gives 7.5 and -30 % gives 3.5. Reversed controls turn Dir() itself
    // to -1, while dizzy leaves Dir() at 1 and stops only the body. A sprint sets 20 and ignores
    // the jump bit, even on the ground.
    const Case cases[] = {
        {"right", 100, 0, {}, true, true, {5.0f, 0.0f}, true, 1},
        {"left turns the figure", -100, 0, {}, true, true, {-5.0f, 0.0f}, false, -1},
        {"a half direction is 0 on the wire", 50, 0, {}, true, true, {0.0f, 0.0f}, true, 0},
        {"speed buff +50 %", 100, 0, {2}, true, true, {7.5f, 0.0f}, true, 1},
        {"slow buff -30 %", 100, 0, {1}, true, true, {3.5f, 0.0f}, true, 1},
        {"reversed controls: 1 moves and faces left", 100, 0, {3}, true, true, {-5.0f, 0.0f}, false, -1},
        {"dizzy: no move", 100, 0, {4}, true, true, {0.0f, 0.0f}, true, 1},
        {"jump on the ground", 0, 0x1, {}, true, true, {0.0f, 17.0f}, true, 0},
        {"jump in the air keeps the body's speed", 0, 0x1, {}, false, true, {0.0f, 0.0f}, true, 0},
        {"sprint facing right, no jump", 0, 0x1, {14}, true, true, {20.0f, 0.0f}, true, 0},
        {"sprint facing left", -100, 0, {14}, true, false, {-20.0f, 0.0f}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto actor = WithBody(kOther);
        FightManager::GetInstance().FightInfo()->ActorEntityDic().Add(actor);
        for (std::int32_t id : c.buffs)
            actor->GetBuffContainer().AddBuff(id, std::int64_t{0});
        // Set by hand, since no physics step runs here to find the floor. Buffs, ground and facing
        // must all be in place before Update reads them.
        actor->IsGround = c.ground;
        actor->FaceRight = c.faceRightBefore;
        Current(Action(kOther, c.wireDir, c.bits));
        actor->Update(50);
        // Read straight after Update, with no engine tick between, so this is the velocity the
        // actor assigned and not one that physics has changed.
        const engine::Vector2 v = actor->Rigidbody()->Velocity();
        EXPECT_FLOAT_EQ(v.x, c.velocity.x);
        EXPECT_FLOAT_EQ(v.y, c.velocity.y);
        EXPECT_EQ(actor->FaceRight, c.faceRightAfter);
        EXPECT_EQ(actor->Dir(), c.dir);
        // Every case uses the same uid, so the entry goes before the next actor is added. The
        // local pointer keeps this actor alive for Clear.
        FightManager::GetInstance().FightInfo()->ActorEntityDic().Remove(kOther);
        actor->Clear();
    }
    SyncData::Instance().CurrentPerFrame.reset();
}

TEST_F(ActorModel, GravityScaleAndScaleFollowTheActor) {
    auto actor = WithBody(kOther);
    actor->Rigidbody()->SetGravityScale(0.0f);
    actor->ResetFight();
    EXPECT_FLOAT_EQ(actor->Rigidbody()->GravityScale(), 4.5f);
    // Zeroed again so that the next check proves Reborn restores 4.5 by itself, rather than seeing
    // what ResetFight left.
    actor->Rigidbody()->SetGravityScale(0.0f);
    actor->Reborn(1, false);  // a free revive resets the actor fully
    EXPECT_FLOAT_EQ(actor->Rigidbody()->GravityScale(), 4.5f);
    actor->SetLevel(10);  // size 120 %
    // The new size reaches the transform in the step, not in SetLevel. No key frame is current
    // here, so scaling does not depend on one.
    actor->Update(50);
    EXPECT_FLOAT_EQ(actor->Obj.Get()->GetTransform().LocalScale().x, 1.2f);
    EXPECT_FLOAT_EQ(actor->Obj.Get()->GetTransform().LocalScale().y, 1.2f);
    // A speed other than zero on both axes, so the zeros below can only come from GameOver.
    actor->Rigidbody()->SetVelocity({3.0f, 4.0f});
    actor->GameOver();
    EXPECT_FLOAT_EQ(actor->Rigidbody()->Velocity().x, 0.0f);
    EXPECT_FLOAT_EQ(actor->Rigidbody()->Velocity().y, 0.0f);
}

// Key-frame positions place an actor the first time when it stands at or below height 0, correct
// another player's actor standing on the ground, and any actor that sank to height 0 or below.
TEST_F(ActorModel, KeyFramesPlaceAndCorrectByTheRules) {
    // Neighbouring rows mostly differ in one condition, such as ground, uid or mainClient, so a
    // failing name points at the rule that broke. A placed actor takes x and y from the wire;
    // otherwise it keeps x 0 and its starting height.
    struct Case {
        const char* name;
        std::int64_t uid;
        bool robot;
        bool mainClient;
        bool first;
        float height;
        bool ground;
        bool hasPos;
        std::int64_t wireX;
        bool placed;
    };
    const Case cases[] = {
        {"first placement at height 0", kOther, false, false, true, 0.0f, false, true, 300, true},
        {"first placement needs height 0 or below", kOther, false, false, true, 2.0f, false, true, 300,
         false},
        {"x 0 never places an actor above 0", kOther, false, false, false, 2.0f, true, true, 0, false},
        {"another player on the ground is corrected", kOther, false, false, false, 2.0f, true, true, 300,
         true},
        {"another player in the air is not", kOther, false, false, false, 2.0f, false, true, 300, false},
        {"the own actor is not corrected on the ground", kOwnUid, false, false, false, 2.0f, true, true, 300,
         false},
        {"a robot on the main client is not", kOther, true, true, false, 2.0f, true, true, 300, false},
        {"a robot on another client is", kOther, true, false, false, 2.0f, true, true, 300, true},
        {"the own actor below 0 is placed, even at x 0", kOwnUid, false, false, false, -0.5f, false, true, 0,
         true},
        {"a frame without pos places nothing", kOther, false, false, false, -0.5f, false, false, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in every case, because the manager keeps the value the case before it set.
        FightManager::GetInstance().IsMainClient = c.mainClient;
        auto actor = WithBody(c.uid, c.height);
        actor->IsRobot = c.robot;
        actor->IsFirst = c.first;
        actor->IsGround = c.ground;
        auto action = Action(c.uid, 0);
        if (c.hasPos) {
            auto pos = std::make_shared<UdpSprotoType::Pos>();
            pos->SetX(c.wireX);
            // Hundredths again: -105 becomes -1.05. No case starts at that height, so an actor
            // found there was moved by the frame, even when the wire x is 0 like its starting x.
            pos->SetY(-105);
            action->SetPos(pos);
        }
        Current(action);
        actor->Update(50);
        const engine::Vector3 at = actor->Obj.Get()->GetTransform().Position();
        if (c.placed) {
            EXPECT_FLOAT_EQ(at.x, static_cast<float>(c.wireX) / 100.0f);
            EXPECT_FLOAT_EQ(at.y, -1.05f);
            // The actor's own Pos must follow its transform when it is placed.
            EXPECT_FLOAT_EQ(actor->Pos.y, -1.05f);
        } else {
            EXPECT_FLOAT_EQ(at.x, 0.0f);
            EXPECT_FLOAT_EQ(at.y, c.height);
        }
        actor->Clear();
    }
    FightManager::GetInstance().IsMainClient = false;
    SyncData::Instance().CurrentPerFrame.reset();
}

// Without its scene object an actor applies nothing; a frame without its entry still runs the step.
TEST_F(ActorModel, AnActorStepsOnlyWithItsObjectAndItsOwnEntry) {
    EntityActor bare(kOther);
    Current(Action(kOther, 100));
    bare.Update(50);
    // The frame does hold this actor's entry with direction 1, so the 0 shows that the missing
    // object alone stops the step.
    EXPECT_EQ(bare.Dir(), 0);
    auto actor = WithBody(kOther);
    Current(Action(7, 100));  // another uid's entry
    actor->SetLevel(10);
    actor->Update(50);
    EXPECT_EQ(actor->Dir(), 0);
    // The direction stayed 0 for want of an entry, yet the size of level 10 was applied: the rest
    // of the step does not wait for one.
    EXPECT_FLOAT_EQ(actor->Obj.Get()->GetTransform().LocalScale().x, 1.2f);
    SyncData::Instance().CurrentPerFrame.reset();
}

}  // namespace
