/*
 * Drives coroutine routines, delayed destruction and weak callbacks on live components, advancing
 * frames by hand with Tick. Runner's routines append to a list of steps, and the tests compare
 * that list with the frames in which each part should have run. Routines belong to the component
 * that starts them, so the tests also cover what deactivating or destroying the owner does to a
 * pending wait. Where the owner is gone before the check, results are kept outside it.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/WeakCallback.h"

#include "EngineFixture.h"

namespace {

using engine::Routine;

struct Runner : engine::Component {
    std::vector<std::string> steps;
    bool ready = false;

    Routine Waits(float seconds) {
        steps.push_back("begin");
        co_await engine::NextFrame();
        steps.push_back("frame " + std::to_string(engine::Time::FrameCount()));
        co_await engine::WaitSeconds(seconds);
        steps.push_back("seconds " + std::to_string(engine::Time::FrameCount()));
        // The condition reads a member of this component, so the test can release the wait from
        // outside by setting ready.
        co_await engine::WaitUntil([this] { return ready; });
        steps.push_back("until " + std::to_string(engine::Time::FrameCount()));
    }
    std::vector<std::string>* sink = nullptr;  // outlives the component
    Routine Forever() {
        while (true) {
            (sink ? *sink : steps).push_back("tick");
            co_await engine::NextFrame();
        }
    }
    Routine Throws() {
        co_await engine::NextFrame();
        throw std::runtime_error("bad routine");
    }
    Routine StopsItself() {
        steps.push_back("once");
        // This runs inside StartRoutine, while the routine is still executing its first part. The
        // routine gets as far as its next wait and must not be resumed from there.
        GetGameObject().SetActive(false);
        co_await engine::NextFrame();
        steps.push_back("never");
    }
    void OnClick(int n) { steps.push_back("click " + std::to_string(n)); }
};

class RoutineTest : public EngineTest {
public:
    Runner* runner = engine::GameObject::Create("Runner")->AddComponent<Runner>();
};

TEST_F(RoutineTest, WaitsForAFrameForSecondsAndForACondition) {
    const engine::RoutineId id = runner->StartRoutine(runner->Waits(0.1f));
    EXPECT_EQ(runner->steps, std::vector<std::string>{"begin"});  // the first part runs at once
    Tick(1, 0.04f);                                               // frame 1
    Tick(1, 0.04f);                                               // frame 2: 0.04 of 0.1
    Tick(1, 0.04f);                                               // frame 3: 0.08
    Tick(1, 0.04f);                                               // frame 4: 0.12
    // Frames 5 and 6 pass with the time wait over but ready still false, so the routine stays
    // alive without adding a step.
    Tick(2, 0.04f);
    runner->ready = true;
    EXPECT_TRUE(runner->IsRoutineRunning(id));
    Tick(1, 0.04f);  // frame 7
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin", "frame 1", "seconds 4", "until 7"}));
    EXPECT_FALSE(runner->IsRoutineRunning(id));
}

TEST_F(RoutineTest, RealtimeWaitsFollowTheClockNotTheFrames) {
    auto clock = std::make_shared<engine::ManualClock>();
    engine::ScopedClock scoped(clock);
    struct Timer : engine::Component {
        bool done = false;
        Routine Run() {
            co_await engine::WaitSecondsRealtime(1.0f);
            done = true;
        }
    };
    auto* timer = engine::GameObject::Create("Timer")->AddComponent<Timer>();
    timer->StartRoutine(timer->Run());
    // Ten seconds of frame time go by while the manual clock stands still. Advancing that clock by
    // 1000 then covers the wait of 1.0 second, and the next frame resumes the routine.
    Tick(10, 1.0f);
    EXPECT_FALSE(timer->done);
    clock->Advance(1000);
    Tick();
    EXPECT_TRUE(timer->done);
}

TEST_F(RoutineTest, DeactivationStopsARoutineForGood) {
    const engine::RoutineId id = runner->StartRoutine(runner->Forever());
    Tick(2);
    runner->GetGameObject().SetActive(false);
    EXPECT_FALSE(runner->IsRoutineRunning(id));
    Tick(2);
    runner->GetGameObject().SetActive(true);
    Tick(2);
    // One tick comes from the start and two from the first two frames. Reactivating the object
    // adds none, since the stopped routine isn't resumed.
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"tick", "tick", "tick"}));
}

TEST_F(RoutineTest, StopDestroyAndARoutineThatDeactivatesItsOwnObject) {
    const engine::RoutineId a = runner->StartRoutine(runner->Forever());
    runner->StopRoutine(a);
    Tick();
    EXPECT_EQ(runner->steps, std::vector<std::string>{"tick"});

    runner->steps.clear();
    runner->StartRoutine(runner->StopsItself());
    Tick(2);
    EXPECT_EQ(runner->steps, std::vector<std::string>{"once"});

    runner->GetGameObject().SetActive(true);
    // The runner is destroyed before the check, so its ticks go to the fixture's journal instead
    // of its own steps. The second tick shows that the routine still ran in the frame that
    // destroyed the object.
    runner->sink = &m_Journal;
    runner->StartRoutine(runner->Forever());
    engine::Object::Destroy(&runner->GetGameObject());  // at the end of the next frame
    Tick(3);
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"tick", "tick"}));
}

TEST_F(RoutineTest, AnInactiveComponentStartsNothingAndAThrowingRoutineIsLogged) {
    engine::LogCapture log;
    runner->GetGameObject().SetActive(false);
    // Id 0 means that nothing was started. The empty steps show that even the part before the
    // first wait did not run.
    EXPECT_EQ(runner->StartRoutine(runner->Forever()), 0u);
    EXPECT_TRUE(runner->steps.empty());
    runner->GetGameObject().SetActive(true);

    const engine::RoutineId id = runner->StartRoutine(runner->Throws());
    Tick(2);
    EXPECT_FALSE(runner->IsRoutineRunning(id));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "bad routine"));
}

TEST_F(RoutineTest, ADelayedDestroyHappensAfterItsTime) {
    engine::GameObject* wave = engine::GameObject::Create("Wave");
    engine::Ref<engine::GameObject> ref(wave);
    engine::Object::Destroy(wave, 5.0f);
    // Four frames of one second stay short of the 5.0 delay, and the fifth reaches it. The Ref
    // turns false on destruction, whereas the raw pointer must not be used after that.
    Tick(4, 1.0f);
    EXPECT_TRUE(ref);
    Tick(1, 1.0f);
    EXPECT_FALSE(ref);
}

TEST_F(RoutineTest, AWeakCallbackDoesNothingOnceItsOwnerIsGone) {
    auto member = engine::WeakCallback(runner, &Runner::OnClick);
    // A callable may take the owner as its first argument, as here, or just the call's arguments,
    // as argsOnly does below. Here 2 becomes "click 20".
    auto withOwner = engine::WeakCallback(runner, [](Runner* r, int n) { r->OnClick(n * 10); });
    int plain = 0;
    auto argsOnly = engine::WeakCallback(runner, [&plain](int n) { plain += n; });
    std::function<void(int)> stored = member;
    stored(1);
    withOwner(2);
    argsOnly(3);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"click 1", "click 20"}));
    EXPECT_EQ(plain, 3);

    engine::Object::Destroy(&runner->GetGameObject());
    Tick();
    stored(4);
    withOwner(5);
    argsOnly(6);
    // The runner's steps went away with it, so the local counter is what can still be checked.
    EXPECT_EQ(plain, 3);
}

}  // namespace
