// Buffs of the sample buff table on actors made from the real actor template, aged by the actors'
// game steps (the battle clock, 50 ms a step): stacking and renewal, expiry, the values the actor
// reads, the removal of debuffs, death, rows the table lacks, and the looks from the skill pool.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include "ActorTestSupport.h"
#include "battle/FightManager.h"
#include "data/UserData.h"

namespace {

constexpr std::int64_t kOwnUid = 7301;
constexpr std::int64_t kOther = 7302;

class BuffTest : public ActorContentTest {
protected:
    void SetUp() override {
        ActorContentTest::SetUp();
        UserData::GetInstance().SetUid(kOwnUid);
        FightManager::GetInstance().InitGameFight();
        for (const char* look :
             {"slow", "speed_up", "confuse", "dizzy", "frozen", "plague", "shield", "heal", "sprint"})
            m_Loader.Bare.insert(std::string("Prefabs/effects/props_effects/") + look + ".prefab");
        logHook = engine::Log::AddMessageHook(
            [this](engine::LogLevel, std::string_view line) { logs.emplace_back(line); });
    }
    void TearDown() override {
        engine::Log::RemoveMessageHook(logHook);
        FightManager::GetInstance().LeaveRoom();
        ActorContentTest::TearDown();
    }
    std::shared_ptr<EntityActor> Actor(std::int64_t uid) {
        auto actor = std::make_shared<EntityActor>(uid);
        FightManager::GetInstance().FightInfo()->ActorEntityDic().Add(actor);
        FightManager::GetInstance().CreatePlayer(actor, nullptr);
        EXPECT_NE(actor->Obj.Get(), nullptr);
        return actor;
    }
    static std::vector<std::int32_t> Ids(const BuffContainer& buffs) {
        std::vector<std::int32_t> ids;
        for (const auto& buff : buffs.BuffList())
            ids.push_back(buff->Id);
        return ids;
    }
    std::size_t Requests(const std::string& look) const {
        std::size_t n = 0;
        for (const auto& path : m_Loader.Instances)
            n += path == "Prefabs/effects/props_effects/" + look + ".prefab" ? 1 : 0;
        return n;
    }

    std::vector<std::string> logs;
    std::uint64_t logHook = 0;
};

// Each case adds buffs at given steps and reads the container after the last step.
TEST_F(BuffTest, BuffsStackRenewAndExpireOnTheBattleClock) {
    struct Add {
        int step;  // added before this step's ageing
        std::int32_t id;
    };
    struct Case {
        const char* name;
        std::vector<Add> adds;
        int steps;
        std::vector<std::int32_t> left;  // ids, in list order
        std::int32_t speed;              // GetBuffValueByProperty(3)
        std::int32_t hp;                 // GetBuffValueByProperty(1)
    };
    const Case cases[] = {
        {"slow (3 s) still there after 59 steps", {{0, 1}}, 59, {1}, -30, 0},
        {"and gone in the 60th", {{0, 1}}, 60, {}, 0, 0},
        {"renewed at step 40: 60 steps from then", {{0, 1}, {40, 1}}, 99, {1}, -30, 0},
        {"renewed, gone 60 steps after the renewal", {{0, 1}, {40, 1}}, 100, {}, 0, 0},
        {"the last added wins for speed", {{0, 2}, {0, 1}}, 1, {2, 1}, -30, 0},
        {"a renewal moves the buff last", {{0, 2}, {0, 1}, {1, 2}}, 2, {1, 2}, 50, 0},
        {"hit-point kinds are summed", {{0, 8}, {0, 9}}, 1, {8, 9}, -10, 0},
        {"a row the table lacks is skipped", {{0, 999}, {0, 9}}, 1, {9}, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        auto actor = Actor(kOther);
        BuffContainer& buffs = actor->GetBuffContainer();
        for (int step = 0; step < c.steps; ++step) {
            for (const Add& add : c.adds)
                if (add.step == step)
                    buffs.AddBuff(add.id, std::int64_t{0});
            actor->Update(50);
        }
        EXPECT_EQ(Ids(buffs), c.left);
        EXPECT_EQ(buffs.GetBuffValueByProperty(3), c.speed);
        EXPECT_EQ(buffs.GetBuffValueByProperty(1), c.hp);
        bool skipped = false;
        for (const auto& line : logs)
            skipped = skipped || line.find("buff 999 has no table row") != std::string::npos;
        EXPECT_EQ(skipped, c.name == std::string("a row the table lacks is skipped"));
        FightManager::GetInstance().FightInfo()->ActorEntityDic().Remove(kOther);
        actor->Clear();
    }
}

TEST_F(BuffTest, LooksComeOnceAndGoBackToTheSkillPool) {
    auto actor = Actor(kOther);
    BuffContainer& buffs = actor->GetBuffContainer();
    buffs.AddBuff(1, std::int64_t{0});
    buffs.AddBuff(1, std::int64_t{500});  // renewed: its age is 500 ms, its look stays the one
    EXPECT_EQ(Requests("slow"), 1u);
    ASSERT_NE(buffs.Find(1)->Obj.Get(), nullptr);
    engine::GameObject* look = buffs.Find(1)->Obj.Get();
    EXPECT_EQ(buffs.Find(1)->AliveTime, 500);
    EXPECT_EQ(look->GetTransform().Parent(), &actor->Obj.Get()->GetTransform());
    EXPECT_EQ(look->Name(), "slow");

    // Three debuffs and a buff: the debuffs go with their looks, the buff stays.
    buffs.AddBuff(3, std::int64_t{0});
    buffs.AddBuff(4, std::int64_t{0});
    buffs.AddBuff(2, std::int64_t{0});
    buffs.RemoveDebuff();
    EXPECT_EQ(Ids(buffs), std::vector<std::int32_t>{2});
    PoolManager<std::string>& pool = FightManager::GetInstance().SkillPool();
    EXPECT_EQ(pool.ParkedCount("slow"), 1u);
    EXPECT_EQ(pool.ParkedCount("confuse"), 1u);
    EXPECT_FALSE(look->ActiveSelf());

    // A pooled look is used again without a load.
    buffs.AddBuff(1, std::int64_t{0});
    EXPECT_EQ(Requests("slow"), 1u);
    EXPECT_EQ(buffs.Find(1)->Obj.Get(), look);

    // A look that arrives after its buff went goes straight back.
    m_Loader.Held.insert("Prefabs/effects/props_effects/shield.prefab");
    buffs.AddBuff(7, std::int64_t{0});
    buffs.Remove(buffs.Find(7));
    m_Loader.ReleaseHeld();
    EXPECT_EQ(pool.ParkedCount("shield"), 1u);

    // Death takes every buff and every look.
    actor->OnDeath(0, 0);
    EXPECT_EQ(buffs.Count(), 0u);
    EXPECT_EQ(pool.ParkedCount("slow"), 1u);
    EXPECT_EQ(pool.ParkedCount("speed_up"), 1u);
}

// The sprint on the player's own actor brings the speed lines; on another actor only its look.
TEST_F(BuffTest, TheSprintShowsSpeedLinesOnTheOwnActorOnly) {
    struct Case {
        const char* name;
        std::int64_t uid;
        bool lines;
    };
    for (const Case& c : {Case{"own", kOwnUid, true}, Case{"other", kOther, false}}) {
        SCOPED_TRACE(c.name);
        auto actor = Actor(c.uid);
        actor->FaceRight = false;
        actor->GetBuffContainer().AddBuff(14, std::int64_t{0});
        engine::Transform& root = actor->Obj.Get()->GetTransform();
        EXPECT_EQ(root.Find("speed_line") != nullptr, c.lines);
        ASSERT_NE(root.Find("sprint"), nullptr);
        if (c.lines) {
            EXPECT_FLOAT_EQ(root.Find("sprint")->LocalEulerAngles().y, 180.0f);
        }
        for (int step = 0; step < 40; ++step)  // 2 s
            actor->Update(50);
        EXPECT_FALSE(actor->GetBuffContainer().ExistBuff(14));
        EXPECT_FALSE(actor->IsSprint);
        EXPECT_EQ(root.Find("speed_line") != nullptr && root.Find("speed_line")->GetGameObject().ActiveSelf(),
                  false);
        FightManager::GetInstance().FightInfo()->ActorEntityDic().Remove(c.uid);
        actor->Clear();
    }
}

}  // namespace
