// Item skills and traps on the real templates and physics, their requests and reports read at the
// loopback server: each skill kind of the sample table used through a key frame, each trap kind
// touched or left alone, the touch limit and the life ending in one step, a dynamic id that comes
// twice, a row that does not exist, and a pooled trap object answering for its new trap only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/SkeletonComponents.h"

#include "CombatTestSupport.h"
#include "battle/BulletContainer.h"
#include "battle/BulletEntity.h"
#include "battle/TrapContainer.h"
#include "battle/TrapEntity.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

namespace us = UdpSprotoType;

class SkillTrapTest : public CombatTest {
protected:
    std::shared_ptr<EntityActor> user;

    void SetUp() override {
        CombatTest::SetUp();
        user = Actor(kOwnUid, {0.0f, 0.0f});
        Info().UserEntity = user;
    }

    TrapContainer& Traps() { return Info().TrapContainer(); }
    // The name of the weapon look on the actor's "bomb" slot.
    static std::string Look(EntityActor& actor) {
        const auto& shown = actor.SkeletonAnimation()->GetSkeleton()->FindSlot("bomb")->attachmentOverride;
        return shown ? *shown : std::string();
    }

    static void Current(std::int64_t uid, std::int64_t bits, std::int64_t itemid) {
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
    static std::shared_ptr<us::Trap> Trap(std::int64_t dynamicid, std::int64_t staticid, engine::Vector2 at) {
        auto trap = std::make_shared<us::Trap>();
        trap->SetDynamicid(dynamicid);
        trap->SetStaticid(staticid);
        auto pos = std::make_shared<us::Pos>();
        pos->SetX(static_cast<std::int64_t>(at.x * 100.0f));
        pos->SetY(static_cast<std::int64_t>(at.y * 100.0f));
        trap->SetPos(pos);
        trap->SetExpiredtime(12345);  // not used: every trap starts at age 0
        return trap;
    }
    // A key frame bringing the traps, applied by a game step.
    static void Bring(std::vector<std::shared_ptr<us::Trap>> traps) {
        PerFrame frame;
        frame.Frame = 1;
        frame.TrapList = std::make_shared<platform::sproto::RecordList<us::Trap>>(std::move(traps));
        SyncData::Instance().CurrentPerFrame = std::move(frame);
        SyncData::Instance().GameFrame = 0;
        Game();
    }
};

TEST_F(SkillTrapTest, EachSkillKindDoesWhatItsRowSays) {
    struct Case {
        const char* name;
        std::int64_t uid;     // who uses it: the own actor or another player's
        std::int32_t skill;   // the granted skill id
        bool healed;          // hit points to the maximum, the effect on the actor
        bool debuffsGone;     // slow (a debuff) removed, speed-up (a buff) kept
        std::size_t traps;    // trap requests sent at use
        std::int32_t bullet;  // the skill bullet's weapon id 8 game steps later (0 none)
        const char* look;     // the weapon look until the bullet leaves (then the own weapon's)
    };
    const Case cases[] = {
        {"902 heals to full", kOwnUid, 902, true, false, 0, 0, "bomb"},
        {"903 removes debuffs only", kOwnUid, 903, false, true, 0, 0, "bomb"},
        {"905 one mine in front", kOwnUid, 905, false, false, 1, 0, "bomb"},
        {"906 three mines, one place", kOwnUid, 906, false, false, 3, 0, "bomb"},
        {"906 of another player: no request", 88, 906, false, false, 0, 0, "bomb"},
        {"907 a bullet, its trap comes later", kOwnUid, 907, false, false, 0, 757, "heidong"},
        {"909 a bullet", kOwnUid, 909, false, false, 0, 713, "shayu"},
        {"904 nothing at use", kOwnUid, 904, false, false, 0, 0, "bomb"},
        {"a skill without a row is skipped", kOwnUid, 4242, false, false, 0, 0, "bomb"},
    };
    auto other = Actor(88, {-10.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntityActor& actor = c.uid == kOwnUid ? *user : *other;
        actor.SetSkillId(c.skill);
        actor.SetCurrentHp(actor.MaxHp() - 40);
        actor.GetBuffContainer().AddBuff(1, std::int64_t{0});
        actor.GetBuffContainer().AddBuff(2, std::int64_t{0});
        const std::size_t traps = Count("addtrap");
        Current(c.uid, 0x4, c.skill);
        Game();
        EXPECT_EQ(actor.SkillId(), 0);
        EXPECT_EQ(actor.CurrentHp(), actor.MaxHp() - (c.healed ? 0 : 40));
        engine::Transform* effect = actor.Obj.Get()->GetTransform().Find("heal_all");
        EXPECT_EQ(effect != nullptr, c.healed);
        EXPECT_EQ(actor.GetBuffContainer().HasBuff(1), !c.debuffsGone);
        EXPECT_TRUE(actor.GetBuffContainer().HasBuff(2));
        Settle();
        EXPECT_EQ(Count("addtrap"), traps + c.traps);
        if (c.traps != 0) {
            auto request =
                std::dynamic_pointer_cast<const us::addtrap::request>(server.LastRequest("addtrap"));
            ASSERT_TRUE(request && request->pos() && request->pos()->size() == 1u);
            EXPECT_EQ(request->skillid(), c.skill);
            EXPECT_EQ(request->pos()->front()->x(), 100);  // one unit in front of the actor facing right
            EXPECT_EQ(request->pos()->front()->y(), 0);
        }
        EXPECT_EQ(Traps().Count(), 0u);  // no trap shows until a key frame brings it
        EXPECT_EQ(Look(actor), c.look);
        Game(8);
        EXPECT_EQ(Look(actor), "bomb");
        if (c.bullet != 0) {
            ASSERT_EQ(Info().BulletContainer().Count(), 1u);
            const auto* bullet =
                dynamic_cast<const SkillBullet*>(Info().BulletContainer().BulletDic()[0].second.get());
            ASSERT_NE(bullet, nullptr);
            EXPECT_EQ(bullet->StaticId, c.bullet);
            EXPECT_EQ(bullet->SkillId, c.skill);
        } else {
            EXPECT_EQ(Info().BulletContainer().Count(), 0u);
        }
        Info().BulletContainer().ClearAll();
        actor.GetBuffContainer().ClearAll();
        if (effect != nullptr)
            engine::Object::Destroy(&effect->GetGameObject());
        Step();
    }
    // A skill id of 0 or below does nothing, not even clear the held skill.
    user->SetSkillId(905);
    user->DoSkill(0);
    user->DoSkill(-3);
    EXPECT_EQ(user->SkillId(), 905);
}

TEST_F(SkillTrapTest, EachTrapKindCountsItsTouchesAndOnlyTheBlackHoleReports) {
    struct Case {
        const char* name;
        std::int64_t staticid;
        std::int64_t toucher;  // the actor that stands on it (0 none)
        bool goneNextStep;     // spent by its touch limit
        bool reported;         // a TriggerTap hit report for the toucher
    };
    const Case cases[] = {
        {"a mine touched once is spent", 1001, kOwnUid, true, false},
        {"an ice trap touched once is spent", 1003, kOwnUid, true, false},
        {"the black hole reports its own actor's touch", 1002, kOwnUid, false, true},
        {"the black hole counts another player's touch silently", 1002, 88, false, false},
        {"an untouched mine stays", 1001, 0, false, false},
    };
    auto other = Actor(88, {-10.0f, 0.0f});
    user->Obj.Get()->GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    std::int64_t dynamicid = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t hits = Count("hit");
        const engine::Vector2 spot = c.toucher == kOwnUid ? At(*user)
                                     : c.toucher == 88    ? At(*other)
                                                          : engine::Vector2{0, 0};
        Bring({Trap(++dynamicid, c.staticid, spot)});
        TrapEntity* trap = Traps().Find(static_cast<std::int32_t>(dynamicid));
        ASSERT_NE(trap, nullptr);
        EXPECT_EQ(trap->ALiveTime, 50.0f);  // the bringing step only, whatever expiredtime says
        ASSERT_NE(trap->Obj.Get(), nullptr);
        EXPECT_EQ(trap->Obj.Get()->GetTransform().Position().x, spot.x);
        EXPECT_EQ(c.staticid == BlackHoleTrap::kStaticId, dynamic_cast<BlackHoleTrap*>(trap) != nullptr);
        Step(2);
        EXPECT_EQ(trap->Times, c.toucher != 0 ? 1 : 0);  // the actor's trigger child does not count
        Game();
        EXPECT_EQ(Traps().Find(static_cast<std::int32_t>(dynamicid)) == nullptr, c.goneNextStep);
        Settle();
        EXPECT_EQ(Count("hit"), hits + (c.reported ? 1 : 0));
        if (c.reported) {
            auto hit = std::dynamic_pointer_cast<const us::Hit>(server.LastRequest("hit"));
            EXPECT_EQ(hit->type(), static_cast<std::int64_t>(AttackType::TriggerTap));
            EXPECT_EQ(hit->trapdynamicid(), dynamicid);
            EXPECT_FALSE(hit->HasSkillid());
            EXPECT_EQ(LastHitUids(), std::vector<std::int64_t>{kOwnUid});
        }
        Traps().ClearAll();
        Step();
    }
}

TEST_F(SkillTrapTest, ATrapLivesItsTimeAndIsRemovedOnceWhenLimitAndLifeEndTogether) {
    user->Obj.Get()->GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    Bring({Trap(1, 1001, {0.0f, 0.0f}), Trap(2, 1001, {20.0f, 0.0f})});  // mines: 10 s, one touch
    Game(198);                                                           // 9950 ms with the bringing step
    ASSERT_EQ(Traps().Count(), 2u);
    // The second is touched just before the step in which both reach their 10 s.
    user->Obj.Get()->GetTransform().SetPosition({20.0f, 0.0f, 0.0f});
    Step(2);
    ASSERT_EQ(Traps().Find(2)->Times, 1);
    Game();
    EXPECT_EQ(Traps().Count(), 0u);
    EXPECT_EQ(Fight().SkillPool().ParkedCount("mine"), 2u);  // each object given back once
}

TEST_F(SkillTrapTest, ATrapIdThatComesAgainReplacesTheOldOneAndAMissingRowIsSkipped) {
    Bring({Trap(5, 1001, {0.0f, 0.0f}), Trap(7, 4242, {1.0f, 0.0f}), Trap(5, 1002, {2.0f, 0.0f}),
           Trap(6, 1003, {3.0f, 0.0f})});
    EXPECT_EQ(Traps().Count(), 2u);
    ASSERT_NE(Traps().Find(5), nullptr);
    EXPECT_EQ(Traps().Find(5)->StaticId, 1002);
    EXPECT_NE(Traps().Find(6), nullptr);  // the step went on after both
    EXPECT_EQ(Traps().Find(7), nullptr);
    EXPECT_EQ(Fight().SkillPool().ParkedCount("mine"), 1u);  // the old one's object went back
    EXPECT_EQ(Fight().GetTrapLayer()->GetTransform().ChildCount(), 2u);

    // One replaced while its look still loads: the look goes back to the pool when it comes.
    loader.Held.insert("Prefabs/effects/props_effects/ice_trap.prefab");
    Bring({Trap(9, 1003, {4.0f, 0.0f}), Trap(9, 1001, {5.0f, 0.0f})});
    loader.ReleaseHeld();
    EXPECT_EQ(Traps().Find(9)->StaticId, 1001);
    EXPECT_EQ(Fight().SkillPool().ParkedCount("ice_trap"), 1u);
    EXPECT_EQ(Fight().GetTrapLayer()->GetTransform().ChildCount(), 3u);
}

TEST_F(SkillTrapTest, TheBlackHoleGrowsToItsFullSizeInOneAndAHalfSeconds) {
    Bring({Trap(3, BlackHoleTrap::kStaticId, {-5.0f, 0.0f})});
    engine::GameObject* hole = Traps().Find(3)->Obj.Get();
    ASSERT_NE(hole, nullptr);
    EXPECT_FLOAT_EQ(hole->GetTransform().LocalScale().x, 0.2f);  // its template's size
    Step(40);
    const float half = hole->GetTransform().LocalScale().x;
    EXPECT_GT(half, 0.2f);
    EXPECT_LT(half, 1.0f);
    Step(40);
    EXPECT_FLOAT_EQ(hole->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(SkillTrapTest, APooledTrapObjectAnswersForItsNewTrapOnly) {
    user->Obj.Get()->GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    Bring({Trap(1, 1001, {-5.0f, 0.0f})});
    std::shared_ptr<TrapEntity> first = Traps().TrapDic().front().second;
    engine::GameObject* object = first->Obj.Get();
    Traps().Remove(1);
    Bring({Trap(2, 1001, At(*user))});
    TrapEntity* second = Traps().Find(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Obj.Get(), object);  // the same object, from the pool
    Step(2);
    EXPECT_EQ(second->Times, 1);
    EXPECT_EQ(first->Times, 0);
}

}  // namespace
