// Actors that join in a key frame stand at their reborn point (counted from 1) and carry the buffs
// the frame gives them; a point the map does not have leaves them where x and y say.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Transform.h"

#include "ActorTestSupport.h"
#include "battle/FightManager.h"
#include "battle/SceneData.h"
#include "data/UserData.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

namespace us = UdpSprotoType;

// Positions are given in hundredths of a world unit, so 500 becomes 5 in the scene. The reborn
// index and the buffs stay unset here, and each case adds only what it needs.
std::shared_ptr<us::UserStatus> Joiner(std::int64_t uid, std::int64_t x, std::int64_t y) {
    auto status = std::make_shared<us::UserStatus>();
    status->SetUid(uid);
    status->SetX(x);
    status->SetY(y);
    status->SetSkin(613);
    status->SetWeapon(701);
    return status;
}

class JoinPlacement : public ActorContentTest {
protected:
    // FightManager is a singleton, so without the leave this test's room and actors would outlive
    // it.
    void TearDown() override {
        FightManager::GetInstance().LeaveRoom();
        ActorContentTest::TearDown();
    }
};

TEST_F(JoinPlacement, AJoinerStandsAtItsRebornPointWithItsBuffs) {
    // Must differ from the joiners' uids, since a join under the player's own uid is skipped.
    UserData::GetInstance().SetUid(7001);
    FightManager& fight = FightManager::GetInstance();
    fight.InitGameFight();
    // With three points, index 3 is the last valid one and picks {3, 3}; read as counted from 0 it
    // would miss the list.
    SceneData::GetInstance().RebornPoints = {{1, 1}, {2, 2}, {3, 3}};

    platform::sproto::RecordList<us::UserStatus> list;
    auto atThird = Joiner(11, 500, 600);
    atThird->SetRebornindex(3);
    auto buffs = std::make_shared<platform::sproto::RecordList<us::Buff>>();
    auto speed = std::make_shared<us::Buff>();
    speed->SetId(2);
    speed->SetExpiredtime(0);
    buffs->push_back(speed);
    atThird->SetBuff(buffs);
    // Index 9 is past the three points, so 500 and 600 give (5, 6).
    auto outside = Joiner(12, 500, 600);
    outside->SetRebornindex(9);
    // No index at all: -100 and 250 give (-1, 2.5), covering a negative and a fractional result.
    auto unplaced = Joiner(13, -100, 250);
    list.push_back(atThird);
    list.push_back(outside);
    list.push_back(unplaced);
    fight.UpdateEnter(list);

    struct Case {
        std::int64_t uid;
        float x, y;
        bool buffed;
    };
    for (const Case& c : {Case{11, 3, 3, true}, Case{12, 5, 6, false}, Case{13, -1, 2.5f, false}}) {
        EntityActor* actor = fight.FightInfo()->ActorEntityDic().Find(c.uid);
        ASSERT_NE(actor, nullptr) << c.uid;
        ASSERT_NE(actor->Obj.Get(), nullptr) << c.uid;
        // Read from the scene object's transform, not from the actor's own Pos.
        const engine::Vector3 at = actor->Obj.Get()->GetTransform().Position();
        EXPECT_FLOAT_EQ(at.x, c.x) << c.uid;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.uid;
        EXPECT_FLOAT_EQ(at.z, 0.0f) << c.uid;
        EXPECT_EQ(actor->GetBuffContainer().HasBuff(2), c.buffed) << c.uid;
    }
}

}  // namespace
