// Bullets on the real templates and real physics, with their reports read at the loopback server:
// flight on the collision matrix (bridges, traps and other bullets passed, ground bounced on,
// actors burst on, the shooter passed in the first second), age, the swing frog's hops, the
// explosion's radius with the collider rule, the reports of each kind, the shot's delay and facing,
// and a template that is not there when the bullet is made.
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Physics2D.h"

#include "CombatTestSupport.h"
#include "battle/BulletContainer.h"
#include "battle/BulletEntity.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

namespace us = UdpSprotoType;

class BulletTest : public CombatTest {
protected:
    std::shared_ptr<EntityActor> shooter;

    void SetUp() override {
        CombatTest::SetUp();
        shooter = Actor(kOwnUid, {0.0f, 0.0f});
    }

    BulletContainer& Container() { return Info().BulletContainer(); }
    // The newest bullet, or null.
    BulletEntity* Newest() {
        return Container().Count() == 0 ? nullptr : Container().BulletDic().back().second.get();
    }
    static engine::Vector2 Place(const BulletEntity& bullet) { return bullet.Where(); }
    static engine::Rigidbody2D* Body(const BulletEntity& bullet) {
        return bullet.Obj.Get()->GetComponent<engine::Rigidbody2D>();
    }

    // Runs ms of battle in 20 ms physics steps: the rendered frame's bullet step after each, a game
    // step every 50 ms, as the battle driver would. Stops early when until() holds.
    void Run(int ms, const std::function<bool()>& until = nullptr) {
        for (int t = 0; t < ms; t += 20) {
            Step();
            Bullets(20);
            m_Game += 20;
            while (m_Game >= 50) {
                m_Game -= 50;
                Game();
            }
            if (until && until())
                return;
        }
    }
    int m_Game = 0;

    // Makes a key frame current holding the action, as the battle step does.
    static void Current(std::int64_t uid, std::int64_t bits, std::int64_t itemid = 0) {
        auto action = std::make_shared<us::PlayerAction>();
        action->SetUid(uid);
        action->SetDir(0);
        action->SetActions(bits);
        action->SetItemid(itemid);
        PerFrame frame;
        frame.Frame = 1;
        frame.AddPlayerAction(uid, std::move(action));
        SyncData::Instance().CurrentPerFrame = std::move(frame);
        SyncData::Instance().GameFrame = 0;
    }
};

TEST_F(BulletTest, FlightFollowsTheCollisionMatrix) {
    struct Case {
        const char* name;
        std::int32_t weapon;
        const char* layer;  // what stands 3 units in front of the muzzle (null: an actor)
        bool trigger;
        bool bursts;  // the bullet ends on it
        bool passes;  // it is beyond it after 0.5 s
    };
    const Case cases[] = {
        {"a bridge is flown through", 714, "Bridge", true, false, true},
        {"a trap is flown through", 714, "Trap", true, false, true},
        {"another bullet is flown through", 714, "Bullet", false, false, true},
        {"a ground wall stops it without a burst", 714, "Ground", false, false, false},
        {"an actor ends it", 714, nullptr, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<EntityActor> target;
        engine::GameObject* wall = nullptr;
        if (c.layer != nullptr) {
            wall = Box("obstacle", c.layer, {3.0f, 1.0f}, {0.4f, 3.0f}, c.trigger);
        } else {
            target = Actor(501, {3.0f, 0.0f});
        }
        const std::size_t hits = Count("hit");
        Container().AddBullet(c.weapon, {0.0f, 0.0f}, shooter, true, 0);
        ASSERT_EQ(Container().Count(), 1u);
        BulletEntity* bullet = Newest();
        const std::int32_t id = bullet->Id;
        Run(500);
        EXPECT_EQ(Container().Find(id) == nullptr, c.bursts);
        if (!c.bursts) {
            EXPECT_EQ(Place(*Newest()).x > 3.5f, c.passes) << Place(*Newest()).x;
        } else {
            ASSERT_TRUE(server.WaitForRequest("hit", hits + 1, kWait));
            EXPECT_EQ(LastHitUids(), std::vector<std::int64_t>{501});
        }
        Container().ClearAll();
        if (wall != nullptr)
            engine::Object::Destroy(wall);
        if (target)
            Fight().UpdateLeaveRoom(target->Uid());
        Step();
    }
}

TEST_F(BulletTest, ABallBouncesOnTheGroundAndFliesOn) {
    Floor();
    Container().AddBullet(702, {0.0f, 0.0f}, shooter, true, 0);
    BulletEntity* ball = Newest();
    ASSERT_NE(ball, nullptr);
    bool fell = false;
    bool bounced = false;
    Run(1500, [&] {
        const float vy = Body(*Newest())->Velocity().y;
        fell = fell || vy < -1.0f;
        bounced = fell && vy > 1.0f;
        return bounced;
    });
    EXPECT_TRUE(bounced);
    EXPECT_EQ(Container().Count(), 1u);  // the ground does not end it
}

TEST_F(BulletTest, ItsOwnShooterIsPassedInTheFirstSecondOnly) {
    Container().AddBullet(714, {0.0f, 0.0f}, shooter, true, 0);
    const std::int32_t id = Newest()->Id;
    // In the first second the shooter steps in front of its bullet: it passes through.
    Run(200);
    shooter->Obj.Get()->GetTransform().SetPosition({Place(*Newest()).x + 1.0f, 0.0f, 0.0f});
    Run(200);
    ASSERT_NE(Container().Find(id), nullptr);
    EXPECT_GT(Place(*Newest()).x, At(*shooter).x);
    // Later it bursts on it, and the shooter is in its own report.
    Run(700);
    ASSERT_NE(Container().Find(id), nullptr);
    const std::size_t hits = Count("hit");
    shooter->Obj.Get()->GetTransform().SetPosition({Place(*Newest()).x + 1.0f, 0.0f, 0.0f});
    Run(200);
    EXPECT_EQ(Container().Find(id), nullptr);
    ASSERT_TRUE(server.WaitForRequest("hit", hits + 1, kWait));
    EXPECT_EQ(LastHitUids(), std::vector<std::int64_t>{kOwnUid});
}

TEST_F(BulletTest, ABulletBurstsInTheFrameItsSummedAgeReachesItsLife) {
    Container().AddBullet(701, {-20.0f, 5.0f}, shooter, true, 0);  // life 2.5 s in its template
    BulletEntity* bullet = Newest();
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->LifeTime, 2500);
    const std::int32_t id = bullet->Id;
    for (std::int32_t ms : {1000, 1000, 499}) {
        Bullets(ms);
        ASSERT_NE(Container().Find(id), nullptr) << ms;
    }
    EXPECT_EQ(bullet->AliveTime, 2499);
    Bullets(1);
    EXPECT_EQ(Container().Find(id), nullptr);
    EXPECT_EQ(Fight().BulletPool().ParkedCount(701), 1u);
}

TEST_F(BulletTest, TheSwingFrogRestsHopsAndHopsFartherFromItsThirdLanding) {
    Floor();
    Container().AddBullet(SwingFrogBullet::kBulletId, {0.0f, 0.0f}, shooter, true, 0);
    auto* frog = dynamic_cast<SwingFrogBullet*>(Newest());
    ASSERT_NE(frog, nullptr);
    EXPECT_EQ(frog->StopTime, 300);
    struct Hop {
        std::int32_t landings;
        engine::Vector2 velocity;
        std::int32_t rested;
    };
    std::vector<Hop> hops;
    std::int32_t rested = 0;
    for (int t = 0; t < 4000 && hops.size() < 3 && Container().Count() == 1; t += 20) {
        Step();
        const std::int32_t before = frog->GroundTime;
        const bool grounded = frog->IsGround;
        Bullets(20);
        if (grounded && frog->GroundTime == 0) {
            hops.push_back({frog->JumpTimes, Body(*frog)->Velocity(), before + 20});
        }
        rested = frog->GroundTime;
    }
    (void)rested;
    ASSERT_EQ(hops.size(), 3u);
    const Hop expected[] = {{1, {5.0f, 8.0f}, 300}, {2, {5.0f, 8.0f}, 300}, {3, {10.0f, 10.4f}, 300}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hops[i].landings, expected[i].landings);
        EXPECT_NEAR(hops[i].velocity.x, expected[i].velocity.x, 1e-4);
        EXPECT_NEAR(hops[i].velocity.y, expected[i].velocity.y, 1e-4);
        EXPECT_EQ(hops[i].rested, expected[i].rested);
    }
}

TEST_F(BulletTest, TheBlastFindsTheActorsInItsRadiusAndPassesOverOtherColliders) {
    // The blast at (0, 0.64), the height of an actor body's centre; the shooter far away. Actor
    // bodies are 0.5 wide and their trigger children 0.6: a body whose centre is d away is reached
    // when d - 0.25 <= radius, its trigger child alone when d - 0.3 <= radius.
    shooter->Obj.Get()->GetTransform().SetPosition({-30.0f, 0.0f, 0.0f});
    struct Case {
        const char* name;
        std::int32_t rangePercent;  // the shooter's added range: radius = Range x 0.8
        float left, right;          // actors 601 (left) and 602 (right), distance from the blast
        std::set<std::int64_t> found;
    };
    const Case cases[] = {
        {"radius 0.8: a body just inside, one just outside", 0, 1.0f, 1.12f, {601}},
        {"radius 0.8: only a trigger child inside", 0, 1.07f, 2.0f, {}},
        {"radius 1.2 with 50 % range", 50, 1.4f, 1.5f, {601}},
        {"radius 1.2: both inside", 50, 1.3f, 1.3f, {601, 602}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A solid on the actors' layer that is no actor stands first in the query's order.
        engine::GameObject* body = Box("trap body", "Actor", {0.0f, 0.64f}, {0.4f, 0.4f});
        auto left = Actor(601, {-c.left, 0.0f});
        auto right = Actor(602, {c.right, 0.0f});
        shooter->AddRangePercent = c.rangePercent;
        engine::Physics2D::SyncTransforms();
        const std::size_t hits = Count("hit");
        Container().AddBullet(701, {0.0f, -0.36f}, shooter, true, 0);
        ASSERT_NE(Newest(), nullptr);
        EXPECT_FLOAT_EQ(Newest()->BlastRadius(), c.rangePercent == 0 ? 0.8f : 1.2f);
        Bullets(2500);
        EXPECT_EQ(Container().Count(), 0u);
        if (c.found.empty()) {
            Settle();
            EXPECT_EQ(Count("hit"), hits);
        } else {
            ASSERT_TRUE(server.WaitForRequest("hit", hits + 1, kWait));
            const auto uids = LastHitUids();
            EXPECT_EQ(std::set<std::int64_t>(uids.begin(), uids.end()), c.found);
            EXPECT_EQ(uids.size(), c.found.size());
            auto hit = std::dynamic_pointer_cast<const us::Hit>(server.LastRequest("hit"));
            EXPECT_EQ(hit->type(), static_cast<std::int64_t>(AttackType::Normal));
            EXPECT_EQ(hit->upos()->front()->y(), 0);  // the actor's position x 100, feet at 0
        }
        Fight().UpdateLeaveRoom(601);
        Fight().UpdateLeaveRoom(602);
        engine::Object::Destroy(body);
        Step();
    }
}

TEST_F(BulletTest, EachKindReportsAsItsShooterAndSkillSay) {
    // The blast 10 units away from everybody, or on actor 701.
    struct Case {
        const char* name;
        std::int64_t shooterUid;  // the own actor reports, another player's does not
        std::int32_t weapon, skill;
        bool onTarget;
        const char* sent;  // "hit", "addtrap" or nothing
        std::int64_t type;
    };
    const Case cases[] = {
        {"own normal bullet on an actor", kOwnUid, 701, 0, true, "hit", 1},
        {"own normal bullet on nobody", kOwnUid, 701, 0, false, nullptr, 0},
        {"another player's bullet on an actor", 77, 701, 0, true, nullptr, 0},
        {"own skill bullet on an actor", kOwnUid, 721, 920, true, "hit", 2},
        {"own skill bullet with a trap on nobody", kOwnUid, 757, 907, false, "addtrap", 0},
        {"own skill bullet without a trap on nobody", kOwnUid, 713, 909, false, nullptr, 0},
        {"another player's skill bullet on nobody", 77, 757, 907, false, nullptr, 0},
    };
    auto other = Actor(77, {-40.0f, 0.0f});
    shooter->Obj.Get()->GetTransform().SetPosition({-30.0f, 0.0f, 0.0f});
    auto target = Actor(701, {10.0f, 0.0f});
    engine::Physics2D::SyncTransforms();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t hits = Count("hit");
        const std::size_t traps = Count("addtrap");
        const std::shared_ptr<EntityActor> who = c.shooterUid == kOwnUid ? shooter : other;
        const engine::Vector2 from{c.onTarget ? 10.0f : 0.0f, -0.36f};
        Container().AddBullet(c.weapon, from, who, true, c.skill);
        ASSERT_NE(Newest(), nullptr);
        EXPECT_EQ(dynamic_cast<SkillBullet*>(Newest()) != nullptr, c.skill != 0);
        Newest()->Boom();
        const std::int32_t id = Newest()->Id;
        Container().Remove(id);
        Settle();
        const std::string sent = c.sent ? c.sent : "";
        EXPECT_EQ(Count("hit"), hits + (sent == "hit" ? 1 : 0));
        EXPECT_EQ(Count("addtrap"), traps + (sent == "addtrap" ? 1 : 0));
        if (sent == "hit") {
            auto hit = std::dynamic_pointer_cast<const us::Hit>(server.LastRequest("hit"));
            EXPECT_EQ(hit->type(), c.type);
            EXPECT_EQ(hit->skillid(), c.skill);
            EXPECT_EQ(LastHitUids(), std::vector<std::int64_t>{701});
        }
        if (sent == "addtrap") {
            auto trap = std::dynamic_pointer_cast<const us::addtrap::request>(server.LastRequest("addtrap"));
            ASSERT_TRUE(trap && trap->pos() && trap->pos()->size() == 1u);
            EXPECT_EQ(trap->skillid(), c.skill);
            EXPECT_EQ(trap->pos()->front()->x(), 0);
            EXPECT_EQ(trap->pos()->front()->y(), 64);  // where the bullet burst, x 100
        }
    }
}

TEST_F(BulletTest, EveryExplosionShowsItsEffectUntilItHasPlayed) {
    auto other = Actor(77, {-40.0f, 0.0f});
    Container().AddBullet(701, {0.0f, 0.0f}, other, true, 0);
    Bullets(2500);
    engine::GameObject* layer = Fight().GetEffectLayer();
    ASSERT_EQ(layer->GetTransform().ChildCount(), 1u);
    engine::GameObject& effect = layer->GetTransform().GetChild(0)->GetGameObject();
    EXPECT_EQ(effect.Name().rfind("boom_bomb", 0), 0u) << effect.Name();
    EXPECT_TRUE(effect.ActiveSelf());
    Game(9);  // its duration is 0.5 s of battle time
    EXPECT_TRUE(effect.ActiveSelf());
    Game(1);
    EXPECT_EQ(Fight().EffectPool().ParkedCount("boom_bomb"), 1u);
}

TEST_F(BulletTest, AnAttackShootsEightGameStepsLaterFromWhereTheActorIsThen) {
    Info().UserEntity = shooter;
    shooter->Obj.Get()->GetTransform().SetPosition({2.0f, 0.0f, 0.0f});
    Current(kOwnUid, 0x2);
    Game();  // the key frame's step: the shot is ordered, facing right
    EXPECT_TRUE(shooter->IsAttackAni);
    shooter->FlipX(-1);
    shooter->Obj.Get()->GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
    Game(7);
    EXPECT_EQ(Container().Count(), 0u);
    Game();
    ASSERT_EQ(Container().Count(), 1u);
    EXPECT_FALSE(shooter->IsAttackAni);
    const BulletEntity& bullet = *Newest();
    EXPECT_EQ(bullet.StaticId, shooter->BulletId());
    EXPECT_FLOAT_EQ(Place(bullet).x, 5.0f);
    EXPECT_FLOAT_EQ(Place(bullet).y, 1.0f);
    EXPECT_GT(bullet.Speed.x, 0.0f);  // the facing of the key frame

    // An actor that dies within those 0.4 s shoots nothing.
    Container().ClearAll();
    Current(kOwnUid, 0x2);
    Game();
    shooter->IsDeath = true;
    Game(10);
    EXPECT_EQ(Container().Count(), 0u);
    EXPECT_FALSE(shooter->IsAttackAni);

    // One that leaves the room meanwhile shoots from where it was.
    auto leaver = Actor(55, {-4.0f, 0.0f});
    Current(55, 0x2);
    Game();
    Fight().UpdateLeaveRoom(55);
    Game(8);
    ASSERT_EQ(Container().Count(), 1u);
    EXPECT_FLOAT_EQ(Place(*Newest()).x, -4.0f);
    EXPECT_EQ(Newest()->Player.get(), leaver.get());
}

TEST_F(BulletTest, OnlyTheUnturnedSkillBulletKeepsItsOrientationWhenFiredLeft) {
    struct Case {
        std::int32_t weapon, skill;
        bool right;
        float forwardX;  // the bullet object's local x axis in the world
    };
    for (const Case& c : {Case{701, 0, true, 1.0f}, Case{701, 0, false, -1.0f}, Case{713, 909, false, -1.0f},
                          Case{757, 907, false, 1.0f}, Case{757, 907, true, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << c.weapon << (c.right ? " right" : " left"));
        Container().AddBullet(c.weapon, {0.0f, 5.0f}, shooter, c.right, c.skill);
        ASSERT_NE(Newest(), nullptr);
        const engine::Vector3 forward = Newest()->Obj.Get()->GetTransform().LocalRotation().Rotate({1, 0, 0});
        EXPECT_NEAR(forward.x, c.forwardX, 1e-5);
        EXPECT_EQ(Newest()->Speed.x > 0.0f, c.right);
        Container().ClearAll();
    }
}

TEST_F(BulletTest, ABulletWhoseTemplateIsNotThereIsSetUpOnArrivalOrNever) {
    // Held: not touched while missing, launched when it comes.
    loader.Held.insert("Prefabs/Bomb/bomb.prefab");
    Container().AddBullet(701, {0.0f, 5.0f}, shooter, true, 0);
    EXPECT_EQ(Container().Count(), 0u);
    Bullets(3000);
    ASSERT_EQ(loader.HeldCount(), 1u);
    loader.ReleaseHeld();
    ASSERT_EQ(Container().Count(), 1u);
    EXPECT_EQ(Newest()->AliveTime, 0);
    EXPECT_FLOAT_EQ(Place(*Newest()).y, 6.0f);
    EXPECT_FLOAT_EQ(Body(*Newest())->Velocity().x, 8.0f);
    Container().ClearAll();

    // Missing: never joins.
    loader.Missing.insert("Prefabs/Bomb/lanqiu.prefab");
    Container().AddBullet(702, {0.0f, 5.0f}, shooter, true, 0);
    Bullets(3000);
    EXPECT_EQ(Container().Count(), 0u);

    // Arriving after the battle state was cleared: destroyed, joins nothing.
    loader.Held.insert("Prefabs/Bomb/zuqiu.prefab");
    Container().AddBullet(703, {0.0f, 5.0f}, shooter, true, 0);
    Fight().InitGameFight();
    loader.ReleaseHeld();
    EXPECT_EQ(Info().BulletContainer().Count(), 0u);
    Step();
    EXPECT_EQ(engine::GameObject::Find("zuqiu"), nullptr);
}

}  // namespace
