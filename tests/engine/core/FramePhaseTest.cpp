/*
 * Checks how Engine::Tick calls the hooks added to its frame phases: their order, the seconds they
 * receive, removal during a phase and exceptions. Hooks append to a list, and after one or more
 * ticks the list must match an exact sequence. The fixture gives each test a fresh engine, so no
 * hooks carry over.
 */
#include <gmock/gmock.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include "EngineFixture.h"

using engine::FramePhase;
using engine::GameObject;
using ::testing::ElementsAre;

namespace {

constexpr FramePhase kAllPhases[] = {
    FramePhase::Dispatch, FramePhase::Start,      FramePhase::FixedStep,  FramePhase::AfterFixedStep,
    FramePhase::Update,   FramePhase::Tasks,      FramePhase::LateUpdate, FramePhase::UIEvents,
    FramePhase::Render,   FramePhase::EndOfFrame,
};

TEST_F(EngineTest, PhasesRunInTheirNumberedOrderAfterTheEnginesOwnWork) {
    auto* c = GameObject::Create("c")->AddComponent<Recorder>(&m_Journal, "c");
    // The first step runs inside StartTask and is cleared below with the wake-up hooks. Returning
    // true keeps the task alive, so it steps again in the tick.
    c->StartTask([this] {
        m_Journal.push_back("task");
        return true;
    });
    m_Journal.clear();
    for (FramePhase phase : kAllPhases)
        m_Engine->AddPhaseHook(phase,
                               [this, phase](float) { m_Journal.push_back(engine::FramePhaseName(phase)); });
    m_Engine->Tick(0.02f);  // exactly one fixed step
    // In a phase where the component has work, that work comes before the phase's hook: "c:Start"
    // before "Start", "task" before "Tasks".
    EXPECT_THAT(m_Journal, ElementsAre("Dispatch", "c:Start", "Start", "FixedStep", "AfterFixedStep",
                                       "c:Update", "Update", "task", "Tasks", "c:LateUpdate", "LateUpdate",
                                       "UIEvents", "Render", "EndOfFrame"));
    EXPECT_FALSE(m_Engine->CurrentPhase().has_value());
}

TEST_F(EngineTest, HooksOfAPhaseRunByOrderThenByAddition) {
    std::vector<std::string> seen;
    // Hooks added without an order land between -5 and 10, and equal orders keep the order of
    // addition, so b0 comes before b1.
    m_Engine->AddPhaseHook(FramePhase::Update, [&](float) { seen.push_back("b0"); });
    m_Engine->AddPhaseHook(
        FramePhase::Update, [&](float) { seen.push_back("late"); }, 10);
    m_Engine->AddPhaseHook(
        FramePhase::Update, [&](float) { seen.push_back("early"); }, -5);
    m_Engine->AddPhaseHook(FramePhase::Update, [&](float) { seen.push_back("b1"); });
    Tick();
    EXPECT_THAT(seen, ElementsAre("early", "b0", "b1", "late"));
}

TEST_F(EngineTest, FixedStepHooksRunPerStepWithTheFixedDelta) {
    std::vector<std::string> seen;
    m_Engine->AddPhaseHook(FramePhase::FixedStep, [&](float s) {
        EXPECT_FLOAT_EQ(s, engine::Engine::kFixedDeltaTime);
        EXPECT_EQ(m_Engine->CurrentPhase(), FramePhase::FixedStep);
        seen.push_back("step");
    });
    m_Engine->AddPhaseHook(FramePhase::AfterFixedStep, [&](float) { seen.push_back("after"); });
    m_Engine->AddPhaseHook(FramePhase::Render, [&](float s) {
        EXPECT_FLOAT_EQ(s, 0.05f);
        seen.push_back("render");
    });
    // With a step of 0.02, 0.05 holds two steps and leaves 0.01. AfterFixedStep follows each step
    // instead of running once after both, and Render gets the whole frame's 0.05.
    m_Engine->Tick(0.05f);  // two steps owed
    EXPECT_THAT(seen, ElementsAre("step", "after", "step", "after", "render"));
}

TEST_F(EngineTest, AHookRemovedDuringItsPhaseIsNotCalledAgainAndAThrowIsLogged) {
    engine::LogCapture log;
    std::vector<std::string> seen;
    // The first hook captures this by reference because the id exists only once the second hook
    // has been added.
    std::uint64_t second = 0;
    m_Engine->AddPhaseHook(FramePhase::Tasks, [&](float) {
        seen.push_back("first");
        m_Engine->RemovePhaseHook(second);
        throw std::runtime_error("boom");
    });
    second = m_Engine->AddPhaseHook(FramePhase::Tasks, [&](float) { seen.push_back("second"); });
    m_Engine->AddPhaseHook(FramePhase::Tasks, [&](float) { seen.push_back("third"); });
    Tick(2);
    // The first hook removes the second before its turn, then throws. The third still runs, and
    // the thrower stays registered for the second tick, where removing the same id again does no
    // harm.
    EXPECT_THAT(seen, ElementsAre("first", "third", "first", "third"));
    EXPECT_TRUE(log.Contains("Tasks hook 1 threw: boom"));
    // An empty function is refused, and id 0 reports that.
    EXPECT_EQ(m_Engine->AddPhaseHook(FramePhase::Tasks, nullptr), 0u);
}

TEST_F(EngineTest, EndOfFrameHooksSeeThisFramesDestroysDone) {
    GameObject* doomed = GameObject::Create("doomed");
    engine::Ref<GameObject> ref(doomed);
    // Both flags start at the opposite of the expected value, so a hook that never ran would fail
    // the test.
    bool goneAtRender = true;
    bool goneAtEnd = false;
    m_Engine->AddPhaseHook(FramePhase::Update, [&](float) {
        if (ref)
            engine::Object::Destroy(ref.Get());
    });
    m_Engine->AddPhaseHook(FramePhase::Render, [&](float) { goneAtRender = !ref; });
    m_Engine->AddPhaseHook(FramePhase::EndOfFrame, [&](float) { goneAtEnd = !ref; });
    Tick();
    EXPECT_FALSE(goneAtRender);
    EXPECT_TRUE(goneAtEnd);
}

}  // namespace
