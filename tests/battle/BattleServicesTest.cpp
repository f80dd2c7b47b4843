/*
 * Checks the battle's shared managers: leaving a room through the service, the main loop's timer,
 * the queue of frames with their player actions, and the death layer. FightManager, SyncData and
 * the global timers are single instances that outlive a test, so the tests compare with an earlier
 * count or empty what they filled. Code that goes through BattleService installs the battle's
 * services first.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include "battle/BattleServices.h"
#include "battle/FightManager.h"
#include "battle/MainLoopManager.h"
#include "battle/SyncData.h"
#include "foundation/BattleService.h"
#include "foundation/GlobalManager.h"
#include "net/protocol/UdpSprotoType.h"

// The layers below reach the battle through its service: LeaveRoom there is FightManager's.
TEST(FightManagerTest, LeaveRoomTearsDownTheFlagAndTheBattleTimers) {
    InstallBattleServices();
    FightManager& fight = FightManager::GetInstance();
    EXPECT_EQ(&fight, &FightManager::GetInstance());
    fight.GameStart = true;
    EXPECT_TRUE(BattleService::Get().GameStart());
    int fired = 0;
    fight.TimerOne().Add(0.1f, [&] { ++fired; });
    fight.TimerInterval().Add(0.0f, 0.05f, [&] { ++fired; });
    // Add takes seconds and Update milliseconds: 50 of the one-shot's 100 ms pass, so it is still
    // pending when the room is left.
    fight.TimerOne().Update(50);

    BattleService::Get().LeaveRoom();
    EXPECT_FALSE(fight.GameStart);
    EXPECT_FALSE(BattleService::Get().GameStart());
    EXPECT_TRUE(fight.TimerOne().TimerDic.empty());
    EXPECT_EQ(fight.TimerOne().AliveTime, 0);
    EXPECT_TRUE(fight.TimerInterval().TimerDic.empty());
    // 1000 ms is ten times the one-shot's delay and twenty periods of the interval, so a timer
    // that had survived LeaveRoom would fire here.
    fight.TimerOne().Update(1000);
    fight.TimerInterval().Update(1000);
    EXPECT_EQ(fired, 0);
}

TEST(MainLoopManagerTest, ProbeTimerLivesFromCreationToDestroy) {
    TimerInterval& global = GlobalManager::TimerInterval();
    // Other code may hold timers in this shared list, so the checks count from its present size
    // and not from zero.
    const std::size_t before = global.TimerDic.size();
    {
        MainLoopManager loop;
        EXPECT_EQ(global.TimerDic.size(), before + 1);
        loop.Update();
        loop.Destroy();
        EXPECT_TRUE(loop.IsDestroyed());
        EXPECT_EQ(global.TimerDic.size(), before);
        loop.Update();  // nothing after Destroy
        // The capture starts after the first Destroy, so the count covers the second call alone.
        engine::LogCapture log;
        loop.Destroy();  // a second call does nothing (and logs no missing timer)
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    }
    {
        InstallBattleServices();
        std::unique_ptr<IBattleLoop> loop = BattleService::Get().CreateMainLoop();  // the battle's driver
        // The cast gives null for an empty pointer as well as for another loop type, so one check
        // covers both.
        ASSERT_NE(dynamic_cast<MainLoopManager*>(loop.get()), nullptr);
        EXPECT_EQ(global.TimerDic.size(), before + 1);
        loop.reset();  // dropped without Destroy: the timer goes with it
        EXPECT_EQ(global.TimerDic.size(), before);
        global.Update(5000);  // and no dangling action runs
    }
}

TEST(SyncDataTest, FrameQueueIsFifoAndPerFrameStartsEmpty) {
    const PerFrame fresh;
    EXPECT_EQ(fresh.Frame, 0);
    EXPECT_EQ(fresh.Time, 0);
    EXPECT_FALSE(fresh.TrapList || fresh.NewPlayers || fresh.LeavePlayers || fresh.RefreshSource);
    EXPECT_TRUE(fresh.PlayerActions().empty());
    EXPECT_FALSE(fresh.RefreshItemBox);
    EXPECT_EQ(fresh.MainClient, 0);

    SyncData& sync = SyncData::Instance();
    // The queue belongs to the single SyncData instance and must be empty on entry; the clear at
    // the end leaves it so for the next test.
    EXPECT_TRUE(sync.FrameQueue().empty());
    for (std::int32_t frame : {1, 2, 3}) {
        PerFrame record;
        record.Frame = frame;
        sync.FrameQueue().push_back(record);
        // The maximum keeps NewestFrame from going back when an older frame comes in. The 3
        // expected below needs it to start no higher than 3.
        sync.NewestFrame = std::max(sync.NewestFrame, frame);
    }
    EXPECT_EQ(sync.FrameQueue().front().Frame, 1);
    // Taking frame 1 off the front leaves NewestFrame at 3: it follows what was received, not what
    // is still queued.
    sync.FrameQueue().pop_front();
    EXPECT_EQ(sync.FrameQueue().front().Frame, 2);
    EXPECT_EQ(sync.NewestFrame, 3);
    sync.FrameQueue().clear();
}

TEST(SyncDataTest, PlayerActionsKeepOrderAndASecondActionOfAUidReplacesTheFirst) {
    PerFrame frame;
    auto first = std::make_shared<UdpSprotoType::PlayerAction>();
    auto second = std::make_shared<UdpSprotoType::PlayerAction>();
    EXPECT_TRUE(frame.AddPlayerAction(30, first));
    EXPECT_TRUE(frame.AddPlayerAction(10, nullptr));
    // False means the uid was already there, not that the action was refused: the new action is
    // stored either way. Uid 10 counts as present although its action was null.
    EXPECT_FALSE(frame.AddPlayerAction(30, second));
    EXPECT_FALSE(frame.AddPlayerAction(10, second));
    ASSERT_EQ(frame.PlayerActions().size(), 2u);
    // A replacement keeps the place of the first entry, so the order stays 30, 10.
    EXPECT_EQ(frame.PlayerActions()[0].first, 30);
    EXPECT_EQ(frame.PlayerActions()[1].first, 10);
    EXPECT_EQ(frame.FindPlayerAction(30), second.get());
    EXPECT_EQ(frame.FindPlayerAction(10), second.get());
    EXPECT_EQ(frame.FindPlayerAction(99), nullptr);
}

TEST(FightManagerTest, DeathLayerIsFoundOrMadeOnce) {
    FightManager& fight = FightManager::GetInstance();
    {
        // The engine comes before the first GetDeathLayer, since the layer is an object of its
        // world and goes with it at the end of the block, while FightManager lives on.
        engine::Engine world;
        engine::GameObject* made = fight.GetDeathLayer();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Name(), "DeathLayer");
        EXPECT_EQ(fight.GetDeathLayer(), made);
        EXPECT_EQ(engine::GameObject::Find("DeathLayer"), made);
    }
    {
        // A new world: the cached object is gone, and the scene's own "DeathLayer" is used.
        engine::Engine world;
        // Made before GetDeathLayer is called, so the search by name has something to find and no
        // second layer is created.
        engine::GameObject* existing = engine::GameObject::Create("DeathLayer");
        EXPECT_EQ(fight.GetDeathLayer(), existing);
    }
}
