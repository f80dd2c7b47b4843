/*
 * Checks the per-frame pump that runs queued network results inside the engine's frame step. Tests
 * queue lobby and battle callbacks through UserHelper and then call engine.Tick, which lets the
 * component run one lobby item, a limited batch of battle items, the timers and the global step. A
 * lobby callback that throws cuts that frame's step short, and the next frame goes on with what is
 * still queued. A recording screen service counts the busy releases.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/MessageCenter.h"
#include "net/NetServices.h"
#include "net/UserHelper.h"
#include "services/RecordingBattle.h"
#include "services/RecordingScreens.h"

namespace {

class MessageCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallNetServices();
        auto* object = engine::GameObject::Create("MessageCenter");
        pump = object->AddComponent<MessageCenter>();
    }

    // Queues n lobby / battle items through the hand-off events, as the network side does.
    void QueueLobby(int n, std::vector<int>& ran) {
        // The vector is captured by reference, so it must outlive the ticks that run the items;
        // the index is captured by value and records the running order.
        for (int i = 0; i < n; ++i) {
            UserHelper::GetInstance().DoCallBack([&ran, i](std::any) { ran.push_back(i); }, std::any());
        }
    }
    void QueueBattle(int n, std::vector<int>& ran) {
        for (int i = 0; i < n; ++i) {
            UserHelper::GetInstance().DoKcpCallBack([&ran, i](std::any) { ran.push_back(i); }, std::any());
        }
    }
    std::size_t BusyReleases() const {
        std::size_t n = 0;
        for (const auto& call : screens.Calls)
            n += call.Op == "ShowBusyingUI" && !call.IsShow;
        return n;
    }

    // Members are destroyed in reverse order: the engine goes first, then the service
    // installation, and last the recorder that both may still reach.
    RecordingScreens screens;
    ScopedService<IScreenService> installed{screens};
    engine::Engine engine;
    MessageCenter* pump = nullptr;
};

TEST(MessageCenterDelta, FrameTimeRoundsToNearestEvenInSinglePrecision) {
    // Halves go to the even neighbour: 16.5 ms gives 16, 33.5 gives 34, 0.5 gives 0 and 1.5 gives
    // 2.
    const std::pair<float, std::int64_t> cases[] = {
        {0.0165f, 16}, {0.0335f, 34}, {0.0f, 0}, {1.0f / 30.0f, 33}, {0.7f, 700}, {0.0005f, 0}, {0.0015f, 2}};
    for (const auto& [seconds, ms] : cases) {
        EXPECT_EQ(MessageCenter::FrameDeltaMs(seconds), ms) << seconds;
    }
}

TEST_F(MessageCenterTest, OneLobbyResultPerFrameEachAfterOneBusyRelease) {
    std::vector<int> ran;
    QueueLobby(3, ran);
    for (int frame = 1; frame <= 3; ++frame) {
        engine.Tick(1.0f / 30.0f);
        EXPECT_EQ(ran.size(), static_cast<std::size_t>(frame));
        EXPECT_EQ(BusyReleases(), static_cast<std::size_t>(frame));
    }
    engine.Tick(1.0f / 30.0f);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(BusyReleases(), 3u);  // an empty queue releases nothing
}

TEST_F(MessageCenterTest, AtMostFiftyBattleResultsPerFrameInOrder) {
    std::vector<int> ran;
    QueueBattle(120, ran);
    // 120 items split into 50, 50 and 20, and the fourth frame finds nothing left.
    const std::size_t expected[] = {50, 100, 120, 120};
    for (const auto total : expected) {
        engine.Tick(1.0f / 30.0f);
        EXPECT_EQ(ran.size(), total);
    }
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
}

TEST_F(MessageCenterTest, ALobbyItemQueuedByACallbackRunsInTheNextFrame) {
    std::vector<int> ran;
    UserHelper::GetInstance().DoCallBack(
        [&](std::any) {
            ran.push_back(1);
            UserHelper::GetInstance().DoCallBack([&](std::any) { ran.push_back(2); }, std::any());
        },
        std::any());
    engine.Tick(0.03f);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    engine.Tick(0.03f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(MessageCenterTest, AThrowingLobbyCallbackEndsThatFramesStepOnly) {
    engine::LogCapture log;
    std::vector<int> battle;
    UserHelper::GetInstance().DoCallBack([](std::any) { throw std::runtime_error("boom"); }, std::any());
    std::vector<int> lobby;
    // This item waits behind the throwing one in the same queue.
    QueueLobby(1, lobby);
    QueueBattle(3, battle);
    engine.Tick(0.03f);
    EXPECT_TRUE(battle.empty());  // skipped in the frame that threw
    EXPECT_TRUE(lobby.empty());
    EXPECT_EQ(BusyReleases(), 1u);  // released before the call that threw
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
    // The throwing item has already left the queue, so this frame runs the next lobby item instead
    // of throwing again, and the three battle items follow.
    engine.Tick(0.03f);
    EXPECT_EQ(lobby.size(), 1u);
    EXPECT_EQ(battle.size(), 3u);
}

TEST_F(MessageCenterTest, TimersAdvanceEvenWithEmptyQueues) {
    int fired = 0;
    GlobalManager::TimerOne().Add(0.05f, [&] { ++fired; });  // 50 ms
    // One frame adds 30 ms, short of the 50 ms delay; the second brings the sum to 60 ms and the
    // timer fires once.
    engine.Tick(0.03f);
    EXPECT_EQ(fired, 0);
    engine.Tick(0.03f);
    EXPECT_EQ(fired, 1);
}

// The global step runs in every frame, queues empty or not, except in a frame whose lobby
// callback threw (that frame's step ends there).
TEST_F(MessageCenterTest, TheGlobalStepRunsWithEmptyQueuesAndNotAfterAThrowingCallback) {
    RecordingBattle fight;
    ScopedService<IBattleService> installedBattle(fight);
    GlobalManager::SetGameStatus(GameStatus::Fight);
    fight.Started = true;
    engine.Tick(0.03f);
    auto* loop = dynamic_cast<RecordingMainLoop*>(GlobalManager::MainLoop());
    // The cast gives null both for a missing loop and for one of another type, so the test stops
    // here before using the pointer.
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->UpdateCount(), 1);
    engine.Tick(0.03f);
    EXPECT_EQ(loop->UpdateCount(), 2);

    UserHelper::GetInstance().DoCallBack([](std::any) { throw std::runtime_error("boom"); }, std::any());
    engine.Tick(0.03f);
    EXPECT_EQ(loop->UpdateCount(), 2);
    engine.Tick(0.03f);
    EXPECT_EQ(loop->UpdateCount(), 3);

    // The game status and the main loop are held statically and outlast this test, so they are put
    // back by hand for the tests that follow.
    fight.Started = false;
    GlobalManager::SetGameStatus(GameStatus::None);
    GlobalManager::DestroyMainLoop();
}

TEST_F(MessageCenterTest, PauseAndResumeSetThePauseFlag) {
    engine.Tick(0.03f);
    // The flag is read without another tick, so SetPaused itself must reach the component.
    engine.SetPaused(true);
    EXPECT_TRUE(GlobalData::IsPause.load());
    engine.SetPaused(false);
    EXPECT_FALSE(GlobalData::IsPause.load());
}

}  // namespace
