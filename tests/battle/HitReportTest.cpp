// Who reports what, read at the loopback server: only the client that reports for an actor (the
// player's own, a robot on the main client) commits its position at 0 hit points, commits its jump
// to a reborn point, reports the infections its contagious buffs cause on contact (real physics)
// and its pickups; the player's own death in time mode asks for the revive 60 game steps later.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CombatTestSupport.h"
#include "battle/SceneData.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

namespace us = UdpSprotoType;

constexpr std::int64_t kRemote = 501;
constexpr std::int64_t kRobot = 90001;

class HitReportTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        SceneData::GetInstance().RebornPoints = {{-6, 3}, {6, 3}, {0, 8}};
    }
    // One game step with a key frame holding the action.
    static void KeyFrame(std::shared_ptr<us::PlayerAction> action) {
        PerFrame frame;
        frame.Frame = 1;
        const std::int64_t uid = action->uid();
        frame.AddPlayerAction(uid, std::move(action));
        SyncData::Instance().CurrentPerFrame = std::move(frame);
        SyncData::Instance().GameFrame = 0;
        Fight().Update(50);
    }
    std::shared_ptr<EntityActor> Made(std::int64_t uid, engine::Vector2 at) {
        auto actor = Actor(uid, at);
        actor->IsRobot = uid == kRobot;
        return actor;
    }
};

TEST_F(HitReportTest, OnlyTheReportingClientReports) {
    struct Case {
        const char* name;
        std::int64_t uid;
        bool mainClient;
        bool reports;
    };
    const Case cases[] = {
        {"the player's own actor", kOwnUid, false, true},
        {"another player", kRemote, true, false},
        {"a robot on another client", kRobot, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fight().IsMainClient = c.mainClient;
        auto actor = Made(c.uid, {0, 0});
        actor->SetCurrentHp(50);
        const std::size_t commits = Count("commitpos");

        // Hit points 0 without the death bit: one commit of the object's place, displacement 0.
        auto zero = std::make_shared<us::PlayerAction>();
        zero->SetUid(c.uid);
        zero->SetActions(0x8);
        zero->SetHp(0);
        KeyFrame(zero);
        // A jump to a random reborn point: a commit of one of the first two points, displacement 1.
        auto jump = std::make_shared<us::PlayerAction>();
        jump->SetUid(c.uid);
        jump->SetDisplacement(11);
        KeyFrame(jump);
        Settle();
        ASSERT_EQ(Count("commitpos"), commits + (c.reports ? 2 : 0));
        if (c.reports) {
            auto last =
                std::dynamic_pointer_cast<const us::commitpos::request>(server.LastRequest("commitpos"));
            ASSERT_TRUE(last && last->tag());
            EXPECT_EQ(last->displacement(), 1);
            EXPECT_TRUE(last->tag()->x() == -600 || last->tag()->x() == 600) << last->tag()->x();
            EXPECT_EQ(last->tag()->y(), 300);
        }
        Fight().UpdateLeaveRoom(c.uid);
        Step();
    }
}

TEST_F(HitReportTest, ContagiousBuffsReportEachContactOnce) {
    struct Case {
        const char* name;
        std::int64_t carrier;
        std::vector<std::int32_t> carried;  // buff ids
        std::vector<std::int32_t> touched;  // buff ids of the actor touched
        std::size_t reports;
    };
    const Case cases[] = {
        {"the own actor's plague infects", kOwnUid, {8}, {}, 1},
        {"two contagious buffs: two reports", kOwnUid, {8, 11}, {}, 2},
        {"a shield (property 10) keeps it off", kOwnUid, {8}, {7}, 0},
        {"no contagious buff, no report", kOwnUid, {1}, {}, 0},
        {"another player's plague is not reported here", kRemote, {8}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t other = c.carrier == kOwnUid ? 601 : kOwnUid;
        auto carrier = Made(c.carrier, {0, 0});
        auto touched = Made(other, {10, 0});
        for (std::int32_t id : c.carried)
            carrier->GetBuffContainer().AddBuff(id, std::int64_t{0});
        for (std::int32_t id : c.touched)
            touched->GetBuffContainer().AddBuff(id, std::int64_t{0});
        Step(2);
        const std::size_t hits = Count("hit");
        touched->Place({0.2f, 0});  // into the carrier's trigger
        Step(3);
        Settle();
        EXPECT_EQ(Count("hit"), hits + c.reports);
        if (c.reports > 0) {
            auto hit = std::dynamic_pointer_cast<const us::Hit>(server.LastRequest("hit"));
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->type(), 3);
            EXPECT_EQ(LastHitUids(), std::vector<std::int64_t>{other});
            EXPECT_GT(hit->upos()->front()->x(), 0);  // where the touched one stood (pushed aside a bit)
        }
        Fight().UpdateLeaveRoom(c.carrier);
        Fight().UpdateLeaveRoom(other);
        Step();
    }
}

TEST_F(HitReportTest, PickupsAreReportedForTheOwnActorOnly) {
    SceneData::GetInstance().ResPoints = {{0, 0.3f}, {20, 0.3f}};
    struct Case {
        const char* name;
        std::int64_t uid;
        std::int64_t point;
        bool reported;
    };
    for (const Case& c : {Case{"own", kOwnUid, 1, true}, Case{"another player", kRemote, 2, false}}) {
        SCOPED_TRACE(c.name);
        auto actor = Made(c.uid, c.point == 1 ? engine::Vector2{0, 0} : engine::Vector2{20, 0});
        auto list = std::make_shared<platform::sproto::RecordList<us::Resource>>();
        auto res = std::make_shared<us::Resource>();
        res->SetId(c.point);
        res->SetItemid(10);
        list->push_back(res);
        const std::size_t picks = Count("pickupitem");
        Fight().UpdateSource(list.get());
        Step(3);
        Settle();
        EXPECT_EQ(Count("pickupitem"), picks + (c.reported ? 1 : 0));
        if (c.reported) {
            auto pick =
                std::dynamic_pointer_cast<const us::pickupitem::request>(server.LastRequest("pickupitem"));
            ASSERT_TRUE(pick);
            EXPECT_EQ(pick->id(), 1);
        }
        Fight().UpdateLeaveRoom(c.uid);
    }
}

TEST_F(HitReportTest, TheOwnDeathInTimeModeAsksForTheReviveSixtyStepsLater) {
    Fight().GameType = GameType::TimeMode;
    auto own = Made(kOwnUid, {0, 0});
    auto death = std::make_shared<us::PlayerAction>();
    death->SetUid(kOwnUid);
    death->SetActions(0x8 | 0x10);
    death->SetHp(0);
    KeyFrame(death);
    ASSERT_TRUE(own->IsDeath);
    Game(59);
    Settle();
    EXPECT_EQ(Count("reborn"), 0u);
    Game(1);
    ASSERT_TRUE(server.WaitForRequest("reborn", 1, kWait));
    auto reborn = std::dynamic_pointer_cast<const us::reborn::request>(server.LastRequest("reborn"));
    ASSERT_TRUE(reborn);
    EXPECT_FALSE(reborn->charge());
}

}  // namespace
