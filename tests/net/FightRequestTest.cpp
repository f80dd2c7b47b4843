// The battle facade without a server: the wire units, the key-frame parse into SyncData and the
// time-up place. What the sends put on the wire is checked against the loopback server in
// tests/integration/BattleFacadeTest.cpp.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "battle/BattleServices.h"
#include "battle/SyncData.h"
#include "data/UserData.h"
#include "net/FightRequest.h"
#include "net/UserHelper.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

using UdpSprotoType::FrameActions;
using UdpSprotoType::PlayerAction;

std::shared_ptr<PlayerAction> Action(std::int64_t uid, std::int64_t dir) {
    auto action = std::make_shared<PlayerAction>();
    action->SetUid(uid);
    action->SetDir(dir);
    return action;
}

// The action list is set even when it is empty, so Frame(n, {}) carries an empty list, while a
// bare FrameActions carries none. The main client test uses both forms.
std::shared_ptr<FrameActions> Frame(std::int64_t frame, std::vector<std::shared_ptr<PlayerAction>> actions) {
    auto body = std::make_shared<FrameActions>();
    body->SetFrame(frame);
    // Frame 7 carries time 35, which the parse must turn into 350, so a missed or doubled scaling
    // shows up in the record.
    body->SetTime(frame * 5);
    body->SetActions(std::make_shared<platform::sproto::RecordList<PlayerAction>>(std::move(actions)));
    return body;
}

class FightRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallBattleServices();  // the key frames go into the battle's SyncData
        // SyncData is one shared instance, so its queue and newest frame outlive a test. Both are
        // reset before and after each one; otherwise a leftover frame would upset the size checks.
        SyncData::Instance().FrameQueue().clear();
        SyncData::Instance().NewestFrame = 0;
    }
    void TearDown() override {
        SyncData::Instance().FrameQueue().clear();
        SyncData::Instance().NewestFrame = 0;
        // The time-up test's handler captures that test's local vectors by reference. Dropping it
        // here keeps a later push from writing to vectors that no longer exist.
        FightRequest::SetTimeOverHandler(nullptr);
        FightRequest::UnRegisterEvent();
    }
    std::deque<PerFrame>& queue() { return SyncData::Instance().FrameQueue(); }
};

TEST(FightRequestUnits, PositionsAreHundredthsTruncatedTowardZeroInSinglePrecision) {
    // The negative cases tell truncation from floor: -1.005 becomes -100.5 and then -100, where
    // floor would give -101. The 0.29f case depends on the precision: the product rounds to 29 in
    // float, but in double it stays just below 29 and would truncate to 28.
    const std::pair<float, std::int64_t> cases[] = {
        {2.5f, 250}, {-1.005f, -100}, {1.257f, 125}, {-0.009f, 0}, {0.29f, 29}, {0.0f, 0}, {-3.0f, -300},
    };
    for (const auto& [world, wire] : cases)
        EXPECT_EQ(FightRequest::ToWire(world), wire) << world;
    auto pos = FightRequest::Pos({2.5f, -1.005f});
    EXPECT_EQ(pos->x(), 250);
    EXPECT_EQ(pos->y(), -100);
    EXPECT_TRUE(pos->HasX() && pos->HasY());
}

TEST_F(FightRequestTest, AKeyFrameBecomesOneQueuedRecord) {
    auto body = Frame(7, {Action(1, 100), Action(2, -100)});
    // The trap is left blank because the check below compares the list pointers, not what the
    // lists hold.
    auto traps = std::make_shared<platform::sproto::RecordList<UdpSprotoType::Trap>>();
    traps->push_back(std::make_shared<UdpSprotoType::Trap>());
    body->SetAddtrap(traps);
    auto leaves = std::make_shared<platform::sproto::IntegerList>(platform::sproto::IntegerList{9});
    body->SetLeaveplayers(leaves);
    body->SetRefreshitembox(true);
    body->SetMainclient(2);
    FightRequest::ParseFrameAction(body);

    ASSERT_EQ(queue().size(), 1u);
    const PerFrame& record = queue().front();
    EXPECT_EQ(record.Frame, 7);
    EXPECT_EQ(record.Time, 350);        // the server's value x 10
    EXPECT_EQ(record.TrapList, traps);  // the push's list itself
    EXPECT_EQ(record.LeavePlayers, leaves);
    EXPECT_EQ(record.NewPlayers, nullptr);  // not carried: none
    EXPECT_EQ(record.RefreshSource, nullptr);
    EXPECT_TRUE(record.RefreshItemBox);
    EXPECT_EQ(record.MainClient, 2);
    ASSERT_EQ(record.PlayerActions().size(), 2u);
    // The lookup is by uid, not by position, and -100 is the direction given to uid 2 above.
    EXPECT_EQ(record.FindPlayerAction(2)->dir(), -100);
    EXPECT_EQ(SyncData::Instance().NewestFrame, 7);
}

TEST_F(FightRequestTest, FramesQueueInArrivalOrderAndTheNewestFrameNeverGoesDown) {
    // Frame 4 comes after frame 5 and is queued where it arrived, neither sorted into place nor
    // dropped.
    for (std::int64_t frame : {3, 5, 4, 6})
        FightRequest::ParseFrameAction(Frame(frame, {}));
    std::vector<std::int32_t> order;
    for (const auto& record : queue())
        order.push_back(record.Frame);
    EXPECT_EQ(order, (std::vector<std::int32_t>{3, 5, 4, 6}));
    EXPECT_EQ(SyncData::Instance().NewestFrame, 6);
}

TEST_F(FightRequestTest, MainClientIsZeroWhenAbsentOrZeroAndAnEmptyFrameStillQueues) {
    // This frame has no action list, no time and no main client, so the parse has to cope with
    // absent fields and still queue a record. A reader of MainClient cannot tell absent from zero.
    auto absent = std::make_shared<FrameActions>();
    absent->SetFrame(1);
    auto zero = Frame(2, {});
    zero->SetMainclient(0);
    FightRequest::ParseFrameAction(absent);
    FightRequest::ParseFrameAction(zero);
    ASSERT_EQ(queue().size(), 2u);
    EXPECT_EQ(queue()[0].MainClient, 0);
    EXPECT_EQ(queue()[1].MainClient, 0);
    EXPECT_TRUE(queue()[0].PlayerActions().empty());
    EXPECT_TRUE(queue()[1].PlayerActions().empty());
}

// A uid named twice keeps its last action, in the place of its first; the other actions are taken.
TEST_F(FightRequestTest, AUidNamedTwiceKeepsItsLastActionAndTheRestOfTheFrame) {
    engine::LogCapture log;
    FightRequest::ParseFrameAction(Frame(4, {Action(1, 100), Action(1, -100), Action(3, 0)}));
    ASSERT_EQ(queue().size(), 1u);
    const PerFrame& record = queue().front();
    // Three actions become two entries: uid 1 stays at the front with the second direction, -100,
    // and uid 3 follows. The repeat costs one error line.
    ASSERT_EQ(record.PlayerActions().size(), 2u);
    EXPECT_EQ(record.FindPlayerAction(1)->dir(), -100);
    EXPECT_EQ(record.PlayerActions().front().first, 1);
    EXPECT_NE(record.FindPlayerAction(3), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

TEST_F(FightRequestTest, TheKeyFrameSlotIgnoresAPayloadOfAnotherType) {
    engine::LogCapture log;
    // Two kinds of mismatch are tried: a plain integer that is no message body at all, then a real
    // body holding the wrong record type. Each logs one error and queues nothing, and the valid
    // frame afterwards shows that the slot still works.
    FightRequest::UpdateSyncPlayerActions(std::any(std::int64_t{5}));
    FightRequest::UpdateSyncPlayerActions(std::any(UserHelper::Body(std::make_shared<PlayerAction>())));
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    FightRequest::UpdateSyncPlayerActions(std::any(UserHelper::Body(Frame(1, {}))));
    EXPECT_EQ(queue().size(), 1u);
}

TEST_F(FightRequestTest, TimeUpHandsThePlayersOneBasedPlaceToTheBattle) {
    UserData::GetInstance().SetUid(42);
    std::vector<std::int32_t> places;
    std::vector<std::size_t> sizes;
    FightRequest::SetTimeOverHandler([&](std::int32_t place, FightRequest::Roommates mates) {
        places.push_back(place);
        sizes.push_back(mates->size());
    });
    // Builds a time-up push with the given uids in order and passes it straight to TimeOver, so no
    // registered callback is needed.
    auto push = [](std::vector<std::int64_t> uids) {
        auto body = std::make_shared<UdpSprotoType::timeup::request>();
        auto mates = std::make_shared<platform::sproto::RecordList<UdpSprotoType::Roommate>>();
        for (auto uid : uids) {
            mates->push_back(std::make_shared<UdpSprotoType::Roommate>());
            mates->back()->SetUid(uid);
        }
        body->SetRoommate(mates);
        FightRequest::TimeOver(std::any(UserHelper::Body(body)));
    };
    push({7, 42, 9});
    push({42});
    push({7, 9});  // the player is not in the list: placed last
    // The place is the index in the list plus one, so uid 42 in {7, 42, 9} is second. When the uid
    // is missing the place equals the list size, here 2, the same number the last listed player
    // would get.
    EXPECT_EQ(places, (std::vector<std::int32_t>{2, 1, 2}));
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 1, 2}));
}

TEST_F(FightRequestTest, RegisteringTwiceKeepsTheFirstCallbacks) {
    auto& helper = UserHelper::GetInstance();
    // Both slots are emptied first, so the "key is exist" lines can only come from the second
    // RegisterEvent.
    helper.RemoveCallBack(EmitType::SYNC_PLAYERACTIONS);
    helper.RemoveCallBack(EmitType::SYNC_TIMEUP);
    engine::LogCapture log;
    FightRequest::RegisterEvent();
    FightRequest::RegisterEvent();
    EXPECT_TRUE(log.Contains("The key is exist in dictionary.key = SYNC_PLAYERACTIONS"));
    EXPECT_TRUE(log.Contains("The key is exist in dictionary.key = SYNC_TIMEUP"));
    // The stored callback is called by hand, and a single queued record shows that the second
    // registration did not add another parse.
    helper.GetCallBack(EmitType::SYNC_PLAYERACTIONS)(std::any(UserHelper::Body(Frame(8, {}))));
    EXPECT_EQ(queue().size(), 1u);
    FightRequest::UnRegisterEvent();
    // After removal GetCallBack returns an empty function, which tests as false.
    EXPECT_FALSE(helper.GetCallBack(EmitType::SYNC_PLAYERACTIONS));
    EXPECT_FALSE(helper.GetCallBack(EmitType::SYNC_TIMEUP));
}

}  // namespace
