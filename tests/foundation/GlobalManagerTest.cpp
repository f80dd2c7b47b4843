/*
 * Exercises the per-frame global step, the lookup tables and the cached UI canvas, using a
 * hand-driven clock and a recording battle service. The fixture's Frame advances the clock, ticks
 * both global timer tables and then runs the global step, so a timer created by the step starts
 * counting with the following frame. The state under test is static and outlives a single test.
 * The fixture therefore resets loop and status before and after its tests, and the flag and queue
 * tests clear what they set.
 */
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRegistration.h"

#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "services/RecordingBattle.h"

namespace {

// Drives frames the way the per-frame pump does: the frame time comes from the engine's clock, the
// global tables are ticked with it in ms, then the global step runs. The battle is the recording
// double.
class GlobalStepTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Runs on both sides of a test because the loop and the status are static: a loop left behind
    // would make the next test's null checks fail.
    void Reset() {
        GlobalManager::DestroyMainLoop();
        GlobalManager::SetGameStatus(GameStatus::None);
        battle.Started = false;
    }

    // Gives null both when there is no loop and when the loop is of another type, so a test
    // asserts the result before using it.
    RecordingMainLoop* Loop() const { return dynamic_cast<RecordingMainLoop*>(GlobalManager::MainLoop()); }

    void Frame(std::int64_t frameMs) {
        const std::int64_t before = engine::Clock::MonotonicMs();
        m_Clock->Advance(frameMs);
        // The frame time goes through float seconds and back to whole ms. Rounding matters here: a
        // product that lands just under 33 would be cut to 32 by a plain cast, and the timer sums
        // below would drift.
        const float seconds = static_cast<float>(engine::Clock::MonotonicMs() - before) / 1000.0f;
        const auto delta = static_cast<std::int64_t>(std::nearbyint(seconds * 1000.0f));
        GlobalManager::TimerOne().Update(delta);
        GlobalManager::TimerInterval().Update(delta);
        GlobalManager::Update();
    }

    RecordingBattle battle;
    // Declared after battle, so it is destroyed first and the registration ends while the battle
    // still exists.
    ScopedService<IBattleService> installed{battle};
    std::shared_ptr<engine::ManualClock> m_Clock = std::make_shared<engine::ManualClock>();
    // Needs m_Clock already built; members are initialised in declaration order, so these two
    // cannot be swapped.
    engine::ScopedClock m_Scoped{m_Clock};
};

}  // namespace

// Three cases have a started battle outside Fight, the fourth is in Fight without a started
// battle: one condition alone must not create a loop.
TEST_F(GlobalStepTest, NoBattleLoopUnlessFightingAndStarted) {
    struct Case {
        GameStatus status;
        bool started;
    };
    for (const Case c : {Case{GameStatus::None, true}, Case{GameStatus::Login, true},
                         Case{GameStatus::Loading, true}, Case{GameStatus::Fight, false}}) {
        GlobalManager::SetGameStatus(c.status);
        battle.Started = c.started;
        Frame(33);
        EXPECT_EQ(GlobalManager::MainLoop(), nullptr) << static_cast<int>(c.status);
    }
}

TEST_F(GlobalStepTest, StartedBattleGetsOneLoopRunEveryFrame) {
    // The table is static and may already hold timers, so the test compares against this count
    // instead of a fixed number.
    const std::size_t timersBefore = GlobalManager::TimerInterval().TimerDic.size();
    GlobalManager::SetGameStatus(GameStatus::Fight);
    battle.Started = true;

    Frame(33);
    RecordingMainLoop* loop = Loop();
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->UpdateCount(), 1);
    EXPECT_EQ(GlobalManager::TimerInterval().TimerDic.size(), timersBefore + 1);

    // The probe's 2 s count from the loop's creation, after that frame's tick: 60 more frames of
    // 33 ms make 1980 ms and do not fire it; the next frame does.
    for (int i = 0; i < 60; ++i) {
        Frame(33);
    }
    EXPECT_EQ(Loop(), loop);
    EXPECT_EQ(battle.LoopsMade, 1);
    // One run in the frame that created the loop plus 60 in the frames above.
    EXPECT_EQ(loop->UpdateCount(), 61);
    EXPECT_EQ(loop->NetDelayProbes(), 0);
    // The 61st frame after creation brings the sum to 2013 ms, past the 2000 ms limit.
    Frame(33);
    EXPECT_EQ(loop->NetDelayProbes(), 1);

    // Leaving: the loop is destroyed with its timer; the next frames create nothing.
    battle.Started = false;
    // Both conditions are withdrawn before the loop is destroyed; with Fight and a started battle
    // still in place the next frame would make a new loop.
    GlobalManager::SetGameStatus(GameStatus::Login);
    GlobalManager::DestroyMainLoop();
    Frame(33);
    EXPECT_EQ(GlobalManager::MainLoop(), nullptr);
    EXPECT_EQ(GlobalManager::TimerInterval().TimerDic.size(), timersBefore);
}

// The socket thread reads the game status and the pause flag while the main thread writes them.
TEST(GlobalSharedFlagsTest, StatusAndPauseAreSafeToReadFromAnotherThread) {
    std::atomic<bool> sawFightUnpaused{false};
    std::thread reader([&] {
        // The deadline turns a status change that never becomes visible into a failed check after
        // 10 s instead of a hanging join.
        const std::int64_t deadline = engine::Clock::MonotonicMs() + 10'000;
        while (engine::Clock::MonotonicMs() < deadline) {
            if (GlobalManager::GameStatus() == GameStatus::Fight && !GlobalData::IsPause.load()) {
                sawFightUnpaused.store(true);
                return;
            }
        }
    });
    for (int i = 0; i < 2000; ++i) {
        GlobalManager::SetGameStatus(GameStatus::Loading);
        GlobalData::IsPause.store(i % 2 == 0);
    }
    // The loop above writes no status but Loading, so it is these two writes, pause off and then
    // Fight, that satisfy the reader.
    GlobalData::IsPause.store(false);
    GlobalManager::SetGameStatus(GameStatus::Fight);
    reader.join();
    EXPECT_TRUE(sawFightUnpaused.load());
    // Done after the join: an earlier reset could hide the Fight status from the reader, which
    // would then run to its deadline.
    GlobalManager::SetGameStatus(GameStatus::None);
}

TEST(GlobalDataTest, TablesAndCheckedLookups) {
    EXPECT_EQ(GlobalData::DanImageArray[11], "chaoshen-673");
    EXPECT_EQ(GlobalData::DanImage(0), "1_qingtong");
    EXPECT_EQ(GlobalData::DanText(11), "超神");
    EXPECT_EQ(GlobalData::FragmentImg(17), "bodongquan.png");
    EXPECT_EQ(GlobalData::AbilityName(5), "防御");
    EXPECT_EQ(GlobalData::NameColorOf(2), (NameColor{255, 0, 255, 255}));

    // The capture starts after the valid lookups. The five below lie outside their tables, give an
    // empty string or white, and log one error apiece.
    engine::LogCapture capture;
    EXPECT_EQ(GlobalData::DanText(12), "");
    EXPECT_EQ(GlobalData::DanImage(-1), "");
    EXPECT_EQ(GlobalData::FragmentImg(18), "");
    EXPECT_EQ(GlobalData::AbilityName(6), "");
    EXPECT_EQ(GlobalData::NameColorOf(4), (NameColor{255, 255, 255, 255}));
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 5u);
    EXPECT_TRUE(capture.Contains("rank tier 12 is outside the table (0 to 11)"));
}

TEST(GlobalDataTest, QueuesStartEmptyOnFirstRead) {
    EXPECT_TRUE(GlobalData::ChatCache().empty());
    EXPECT_TRUE(GlobalData::NotifyQueue().empty());
    GlobalData::NotifyQueue().push_back("first");
    GlobalData::NotifyQueue().push_back("second");
    EXPECT_EQ(GlobalData::NotifyQueue().front(), "first");
    // The queue outlives the test, so leftovers would break the check for an empty queue on a
    // repeated run.
    GlobalData::NotifyQueue().clear();
}

namespace {

TEST(GlobalManagerCanvasTest, GetUICanvasFindsTheUIRootAndFindsItAgainAfterItIsGone) {
    engine::RegisterUIComponents();
    engine::Engine engine;
    EXPECT_EQ(GlobalManager::GetUICanvas(), nullptr);  // none yet: tried again on the next call
    engine::Canvas* first = engine::Canvas::CreateRootCanvas("Canvas");
    EXPECT_EQ(GlobalManager::GetUICanvas(), first);
    engine::SceneManager::LoadScene("Other");  // kept across loads
    EXPECT_EQ(GlobalManager::GetUICanvas(), first);
    // The tick completes the destruction. The manager must then drop its remembered canvas and
    // search again instead of returning a stale pointer.
    engine::Object::Destroy(&first->GetGameObject());
    engine.Tick(0.0f);
    engine::Canvas* second = engine::Canvas::CreateRootCanvas("Canvas");
    EXPECT_EQ(GlobalManager::GetUICanvas(), second);
}

}  // namespace
