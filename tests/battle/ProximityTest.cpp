// The proximity lists of the battle's actors (FightData::Monitor) on a small fixture of actors,
// real bullets and real traps: who is near whom, which bullets and traps are near each actor, and a
// second fill after a move.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/RenderComponents.h"

#include "ActorTestSupport.h"
#include "battle/FightManager.h"
#include "data/UserData.h"

namespace {

class ProximityTest : public ActorContentTest {
protected:
    void SetUp() override {
        ActorContentTest::SetUp();
        engine::RegisterRenderComponents();  // the bullets' and traps' pictures
        UserData::GetInstance().SetUid(1);
        FightManager::GetInstance().InitGameFight();
    }
    void TearDown() override {
        FightManager::GetInstance().LeaveRoom();
        ActorContentTest::TearDown();
    }
    static FightData& Info() { return *FightManager::GetInstance().FightInfo(); }

    // An actor of the room on a plain object at (x, y), or without an object at Pos (x, y).
    std::shared_ptr<EntityActor> Actor(std::int64_t uid, float x, float y, bool object = true) {
        auto actor = std::make_shared<EntityActor>(uid);
        actor->Pos = {x, y};
        if (object) {
            actor->Obj = engine::GameObject::Create("actor");
            actor->Obj.Get()->GetTransform().SetPosition({x, y, 0.0f});
            actor->Pos = {-100.0f, -100.0f};  // the object's place counts, not Pos
        }
        Info().ActorEntityDic().Add(actor);
        return actor;
    }
    static std::vector<std::int64_t> Players(EntityActor& actor) {
        std::vector<std::int64_t> uids;
        for (const auto& near : actor.MonitorPlayers())
            uids.push_back(near.lock()->Uid());
        return uids;
    }
    static std::vector<std::int32_t> Bullets(EntityActor& actor) {
        std::vector<std::int32_t> ids;
        for (const auto& near : actor.MonitorBullets())
            ids.push_back(near.lock()->Id);
        return ids;
    }
    static std::vector<std::int32_t> Traps(EntityActor& actor) {
        std::vector<std::int32_t> ids;
        for (const auto& near : actor.MonitorTraps())
            ids.push_back(near.lock()->Id);
        return ids;
    }
    // A bullet whose object is at (x, y) (bullets appear one unit above where they are shot from).
    std::int32_t Bullet(const std::shared_ptr<EntityActor>& shooter, float x, float y) {
        Info().BulletContainer().AddBullet(701, {x, y - 1.0f}, shooter, true, 0);
        EXPECT_NEAR(Info().BulletContainer().BulletDic().back().second->Where().y, y, 1e-4f);
        return Info().BulletContainer().BulletDic().back().first;
    }
};

TEST_F(ProximityTest, ActorsBulletsAndTrapsJoinTheListsOfTheActorsTheyAreNear) {
    // Near means |dy| < 5 and |dx| < 11 between actors, |dy| < 1 and |dx| < 2 for a bullet,
    // |dy| < 2 and |dx| < 5 for a trap; every bound is exclusive.
    auto a = Actor(1, 0, 0);
    auto b = Actor(2, 10, 4);
    auto c = Actor(3, 11, 0);            // 11 from a: not near
    auto d = Actor(4, 0, -4.9f, false);  // no object: its Pos counts
    const std::int32_t b1 = Bullet(a, 1.5f, 0.5f);
    const std::int32_t b2 = Bullet(a, 10, 4.9f);
    const std::int32_t b3 = Bullet(a, 13, 0);  // 2 from c: not near
    Info().TrapContainer().AddTrap(1001, 51, {4.9f, 1.9f}, 0);
    Info().TrapContainer().AddTrap(1001, 52, {0, -5}, 0);
    Info().TrapContainer().AddTrap(1001, 53, {5, 4}, 0);  // 5 from a and from b by x: near nobody
    ASSERT_EQ(Info().TrapContainer().Count(), 3u);

    Info().Monitor();
    struct Case {
        std::shared_ptr<EntityActor> actor;
        std::vector<std::int64_t> players;
        std::vector<std::int32_t> bullets;
        std::vector<std::int32_t> traps;
    };
    const Case cases[] = {
        {a, {2, 4}, {b1}, {51}},
        {b, {1, 3}, {b2}, {}},
        {c, {2}, {}, {}},
        {d, {1}, {}, {52}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.actor->Uid());
        EXPECT_EQ(Players(*k.actor), k.players);
        EXPECT_EQ(Bullets(*k.actor), k.bullets);
        EXPECT_EQ(Traps(*k.actor), k.traps);
    }
    static_cast<void>(b3);

    // A second fill starts from empty lists: a moved far away is near nothing, and nothing near it.
    a->Obj.Get()->GetTransform().SetPosition({100, 0, 0});
    Info().Monitor();
    EXPECT_TRUE(Players(*a).empty());
    EXPECT_TRUE(Bullets(*a).empty());
    EXPECT_TRUE(Traps(*a).empty());
    EXPECT_EQ(Players(*b), (std::vector<std::int64_t>{3}));
    EXPECT_TRUE(Players(*d).empty());
    EXPECT_EQ(Traps(*d), (std::vector<std::int32_t>{52}));
}

}  // namespace
