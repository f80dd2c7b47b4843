// The battle facade against the loopback server over KCP: what each send puts on the wire (only
// the fields it names), and pushed key frames reaching the battle's queue in order.
#include <gtest/gtest.h>

#include "ClientFixture.h"
#include "Script.h"
#include "battle/SyncData.h"
#include "net/FightRequest.h"

namespace {

// Opens a battle connection for each test and resets the frame queue around it. SyncData is one
// shared instance, so frames left by an earlier test would upset the counts and the order checked
// here.
class BattleFacadeTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        SyncData::Instance().FrameQueue().clear();
        SyncData::Instance().NewestFrame = 0;
        Connect();
        OpenBattle(false);
    }
    void TearDown() override {
        // The handlers go before the queue is cleared, so that a late push cannot refill it for
        // the next test. This also runs after tests that did not register any themselves.
        FightRequest::UnRegisterEvent();
        SyncData::Instance().FrameQueue().clear();
        SyncData::Instance().NewestFrame = 0;
        ClientFixture::TearDown();
    }

    // Waits until the server has the n-th request of the message and returns its body as T.
    template <class T>
    std::shared_ptr<const T> Arrived(std::string_view message, std::size_t n = 1) {
        // An EXPECT is used because the ASSERT macros need a function returning void. After a
        // timeout the code still goes on to the cast.
        EXPECT_TRUE(server.WaitForRequest(message, n, kWait)) << message;
        // This reads the latest request, not the n-th, so n must equal the number of such messages
        // sent so far. A body of another type gives null, which is why callers check the pointer
        // before using it.
        return std::dynamic_pointer_cast<const T>(server.LastRequest(message));
    }
};

TEST_F(BattleFacadeTest, EachSendCarriesExactlyItsFieldsInWireUnits) {
    using namespace UdpSprotoType;
    // Coordinates and the direction travel as whole hundredths, cut towards zero: 2.5 becomes 250,
    // -1.005 becomes -100 and the direction -1 becomes -100.
    FightRequest::SendNewDir(-1, {2.5f, -1.005f}, true);
    auto dir = Arrived<newdir::request>("newdir");
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->dir(), -100);
    EXPECT_EQ(dir->tag()->x(), 250);
    EXPECT_EQ(dir->tag()->y(), -100);
    EXPECT_TRUE(dir->isground());

    FightRequest::CommitPos({1.0f, 1.0f}, 0);
    auto first = Arrived<commitpos::request>("commitpos", 1);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->HasDisplacement());  // absent, not 0
    // A displacement other than 0 is sent, and without scaling: 3 stays 3.
    FightRequest::CommitPos({1.0f, 1.0f}, 3);
    auto second = Arrived<commitpos::request>("commitpos", 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->displacement(), 3);
    EXPECT_TRUE(second->HasDisplacement());

    // Ids of 0 are left off the wire, so the server can tell "no skill" from a real id; the second
    // hit shows both fields present with 12 and 34.
    FightRequest::SendHit(AttackType::Skill, nullptr, 0, 0);
    auto hit = Arrived<Hit>("hit");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->type(), 2);
    EXPECT_FALSE(hit->HasSkillid());
    EXPECT_FALSE(hit->HasTrapdynamicid());
    FightRequest::SendHit(AttackType::TriggerTap, nullptr, 12, 34);
    hit = Arrived<Hit>("hit", 2);
    EXPECT_EQ(hit->skillid(), 12);
    EXPECT_EQ(hit->trapdynamicid(), 34);

    // -0.009 times 100 is -0.9 and must give 0, which rules out both rounding to nearest and
    // rounding down. 0.29f lies just under 0.29: a float product rounds to 29, while a wider one
    // would be cut to 28.
    FightRequest::PickUpRequest(5, {0.29f, -0.009f});
    auto pick = Arrived<pickupitem::request>("pickupitem");
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->id(), 5);
    EXPECT_EQ(pick->tag()->x(), 29);
    EXPECT_EQ(pick->tag()->y(), 0);
    EXPECT_FALSE(pick->tag()->HasOrder());

    FightRequest::SendTrap(9, {{1.0f, 2.0f}, {-1.0f, 0.5f}});
    auto trap = Arrived<addtrap::request>("addtrap");
    ASSERT_TRUE(trap && trap->pos());
    ASSERT_EQ(trap->pos()->size(), 2u);
    // Checking the second point shows that the list keeps its order as well as its scaling.
    EXPECT_EQ((*trap->pos())[1]->x(), -100);
    EXPECT_EQ((*trap->pos())[1]->y(), 50);

    // Both are sent before either is awaited; each wait goes by message name, so the order of
    // arrival does not matter.
    FightRequest::AddPointRequest(3);
    FightRequest::RebornRequest(true);
    EXPECT_EQ(Arrived<upgradeability::request>("upgradeability")->ability(), 3);
    EXPECT_TRUE(Arrived<reborn::request>("reborn")->charge());
}

TEST_F(BattleFacadeTest, GameStartRunsItsActionOnTheReply) {
    bool started = false;
    FightRequest::GameStartRequest({0.5f, 0.5f}, [&] { started = true; });
    ASSERT_TRUE(PumpUntil([&] { return started; }));
    EXPECT_EQ(Arrived<UdpSprotoType::gamestart::request>("gamestart")->pos()->x(), 50);
}

TEST_F(BattleFacadeTest, PushedKeyFramesReachTheQueueInOrder) {
    GlobalManager::SetGameStatus(GameStatus::Fight);
    // The handler must be in place before the first push, as the test waits for all five frames.
    FightRequest::RegisterEvent();
    for (std::int64_t frame = 1; frame <= 5; ++frame) {
        UdpSprotoType::FrameActions body;
        body.SetFrame(frame);
        body.SetTime(frame * 5);
        ASSERT_TRUE(server.PushBattle(UdpProtocol::syncactions::Tag, &body));
    }
    auto& queue = SyncData::Instance().FrameQueue();
    ASSERT_TRUE(PumpUntil([&] { return queue.size() == 5; }));
    for (std::size_t i = 0; i < queue.size(); ++i) {
        EXPECT_EQ(queue[i].Frame, static_cast<std::int32_t>(i + 1));
        // The time on the wire is in units of ten: frame 3 carries 15 and is queued as 150.
        EXPECT_EQ(queue[i].Time, static_cast<std::int64_t>(i + 1) * 50);
    }
    EXPECT_EQ(SyncData::Instance().NewestFrame, 5);
}

// The room streams a key frame every 50 ms once started, built from the inputs it received.
TEST_F(BattleFacadeTest, AStartedRoomStreamsKeyFramesBuiltFromTheInputs) {
    GlobalManager::SetGameStatus(GameStatus::Loading);
    FightRequest::RegisterEvent();
    // The callback holds its own share of the outer pointer, so a reply that comes after the test
    // has given up still writes to live memory. The inner pointer stays null until the reply
    // arrives.
    auto room = std::make_shared<std::shared_ptr<UdpSprotoType::enterarena::response>>();
    helper().KcpSend<UdpProtocol::enterarena>(
        std::make_shared<UdpSprotoType::enterarena::request>(), [room](std::any payload) {
            *room = std::dynamic_pointer_cast<UdpSprotoType::enterarena::response>(
                std::any_cast<UserHelper::Body>(payload));
        });
    ASSERT_TRUE(PumpUntil([&] { return *room != nullptr; }));
    ASSERT_TRUE((*room)->status());
    EXPECT_EQ((*room)->status()->size(), 4u);  // the player and three robots

    bool started = false;
    FightRequest::GameStartRequest({0.0f, 0.0f}, [&] { started = true; });
    ASSERT_TRUE(PumpUntil([&] { return started; }));
    GlobalManager::SetGameStatus(GameStatus::Fight);
    auto& queue = SyncData::Instance().FrameQueue();
    // The stream keeps running, so the test waits for at least two frames and not for an exact
    // number.
    ASSERT_TRUE(PumpUntil([&] { return queue.size() >= 2; }));
    EXPECT_EQ(queue.front().Frame, 1);
    EXPECT_EQ(queue.front().MainClient, testserver::Script::kUid);
    EXPECT_FALSE(queue.front().NewPlayers);  // the enter reply gave the room's actors

    FightRequest::SendNewJump({1.0f, 2.0f});
    // Points into the live queue. Each check searches the whole queue again, so the pointer is
    // renewed after frames have been added, and it ends at the newest frame whose action has the
    // lowest bit set, the one a jump sets.
    const PerFrame* jumped = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& frame : queue)
            if (const auto* action = frame.FindPlayerAction(testserver::Script::kUid);
                action && (action->actions() & 1))
                jumped = &frame;
        return jumped != nullptr;
    }));
    EXPECT_EQ(jumped->FindPlayerAction(testserver::Script::kUid)->pos()->y(), 200);
    // Frame numbers must rise by exactly one, so a lost, repeated or swapped frame fails here.
    for (std::size_t i = 1; i < queue.size(); ++i)
        EXPECT_EQ(queue[i].Frame, queue[i - 1].Frame + 1);
    EXPECT_EQ(SyncData::Instance().NewestFrame, queue.back().Frame);
}

}  // namespace
