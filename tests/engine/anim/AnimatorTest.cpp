// The animator: parameters select states, triggers are consumed, the controller's form is checked.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonComponents.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "platform/dispatch/MainThreadDispatcher.h"

namespace {

using engine::Animator;

// The actor's graph: idle, run, jump, fall and attack from the flags the battle sets.
const char* kActorController = R"({
  "parameters": [{"name": "IsGround", "type": "bool", "default": true}, {"name": "Run", "type": "bool"},
                 {"name": "Jump", "type": "bool"}, {"name": "Attack", "type": "bool"},
                 {"name": "YSpeed", "type": "float"}, {"name": "Hit", "type": "trigger"},
                 {"name": "Combo", "type": "int"}],
  "states": [{"name": "idle"}, {"name": "run"}, {"name": "jump", "loop": false},
             {"name": "fall"}, {"name": "attack", "loop": false, "speed": 1.5}, {"name": "hurt", "motion": "idle"}],
  "defaultState": "idle",
  "transitions": [
    {"from": "any", "to": "attack", "conditions": [{"parameter": "Attack", "mode": "if"}]},
    {"from": "any", "to": "hurt", "conditions": [{"parameter": "Hit", "mode": "if"}]},
    {"from": "idle", "to": "jump", "conditions": [{"parameter": "Jump", "mode": "if"}]},
    {"from": "idle", "to": "run", "conditions": [{"parameter": "Run", "mode": "if"}, {"parameter": "IsGround", "mode": "if"}]},
    {"from": "run", "to": "jump", "conditions": [{"parameter": "Jump", "mode": "if"}]},
    {"from": "run", "to": "idle", "conditions": [{"parameter": "Run", "mode": "ifNot"}]},
    {"from": "jump", "to": "fall", "conditions": [{"parameter": "YSpeed", "mode": "less", "threshold": 0}]},
    {"from": "fall", "to": "idle", "conditions": [{"parameter": "IsGround", "mode": "if"}]},
    {"from": "attack", "to": "idle", "conditions": [{"parameter": "Attack", "mode": "ifNot"}]},
    {"from": "hurt", "to": "idle", "conditions": [{"parameter": "Combo", "mode": "equals", "threshold": 0}]}
  ]})";

// Holds one actor whose Animator runs kActorController. Members are built in declaration order, so
// the dispatcher exists before the engine that takes its address, and both exist before the
// constructor body creates the actor. GoogleTest builds a new fixture for each test, so parameter
// values and states never carry over between tests.
class AnimatorTest : public ::testing::Test {
public:
    platform::MainThreadDispatcher m_Dispatcher;
    engine::Engine m_Engine{&m_Dispatcher};
    Animator* animator = nullptr;

    AnimatorTest() {
        std::string error;
        auto controller = engine::ParseAnimatorController(nlohmann::json::parse(kActorController), &error);
        EXPECT_TRUE(controller) << error;
        animator = engine::GameObject::Create("actor")->AddComponent<Animator>();
        animator->SetController(std::move(*controller));
    }
    // One fixed frame of 1/30 s. The state time expected in the trigger test is computed from this
    // step, so changing it changes that number too.
    void Tick() { m_Engine.Tick(1.0f / 30.0f); }
};

// The rows form one continuous story: each sets only what changes, and earlier parameter values
// stay in force. IsGround starts true from its default, so the first "run" needs only Run.
// Reordering or dropping a row alters the starting state of those after it.
TEST_F(AnimatorTest, ParametersSelectStates) {
    struct Step {
        const char* what;
        std::function<void(Animator&)> set;
        const char* expected;
    };
    const Step steps[] = {
        {"starts in the default state", [](Animator&) {}, "idle"},
        {"running on the ground", [](Animator& a) { a.SetBool("Run", true); }, "run"},
        {"jump from a run", [](Animator& a) { a.SetBool("Jump", true); }, "jump"},
        {"rising: no fall yet", [](Animator& a) { a.SetFloat("YSpeed", 5.0f); }, "jump"},
        {"falling", [](Animator& a) { a.SetFloat("YSpeed", -1.0f); }, "fall"},
        {"landed",
         [](Animator& a) {
             // Jump has been held since the third row. Were it left on, the last row would go from
             // idle to "jump" instead of staying in idle.
             a.SetBool("Jump", false);
             a.SetBool("Run", false);
         },
         "idle"},
        {"attack from anywhere", [](Animator& a) { a.SetBool("Attack", true); }, "attack"},
        {"attack stays while held", [](Animator&) {}, "attack"},
        {"attack over", [](Animator& a) { a.SetBool("Attack", false); }, "idle"},
        {"in the air, run is not taken",
         [](Animator& a) {
             // The idle to run transition needs both Run and IsGround, so Run alone must leave the
             // actor in idle.
             a.SetBool("IsGround", false);
             a.SetBool("Run", true);
         },
         "idle"},
    };
    // Exactly one tick per row, so a row can move the graph by one transition at most. In the
    // falling row IsGround is still true, which already satisfies fall to idle, yet the state read
    // is "fall"; the move to idle shows up in the next row.
    for (const Step& s : steps) {
        s.set(*animator);
        Tick();
        EXPECT_EQ(animator->CurrentStateName(), s.expected) << s.what;
    }
    // Unlike a trigger, a bool or float keeps its value, whether or not a transition has read it.
    EXPECT_TRUE(animator->GetBool("Run"));
    EXPECT_FLOAT_EQ(animator->GetFloat("YSpeed"), -1.0f);
}

TEST_F(AnimatorTest, TriggersAreConsumedAndOneTransitionIsTakenPerFrame) {
    Tick();
    animator->SetTrigger("Hit");
    // The way out of "hurt" asks for Combo equal to 0. A value of 2 holds the state there, so the
    // following tick can show that it stays.
    animator->SetInteger("Combo", 2);
    Tick();
    EXPECT_EQ(animator->CurrentStateName(), "hurt");
    // The state's name and its motion are separate: "hurt" names "idle" as its motion in the
    // controller.
    EXPECT_EQ(animator->CurrentState()->motion, "idle");
    Tick();
    EXPECT_EQ(animator->CurrentStateName(), "hurt");  // the trigger does not fire again
    animator->SetInteger("Combo", 0);
    EXPECT_EQ(animator->GetInteger("Combo"), 0);
    Tick();
    EXPECT_EQ(animator->CurrentStateName(), "idle");
    Tick();
    EXPECT_EQ(animator->CurrentStateName(), "idle");  // the trigger was consumed by the first "hurt"

    // Run and Jump both hold: one transition per frame, in order.
    animator->SetBool("Run", true);
    // Both conditions hold in idle, and the jump transition is listed before the run one, so the
    // list order decides.
    animator->SetBool("Jump", true);
    Tick();
    EXPECT_EQ(animator->CurrentStateName(), "jump");
    // A state's time runs at its speed.
    animator->SetBool("Attack", true);
    // Play enters the state directly and reports whether the name exists. Attack is set first
    // because attack to idle fires when it is off, which would end the state on the next tick.
    EXPECT_TRUE(animator->Play("attack"));
    Tick();
    // A frame of 1/30 s at the state's speed of 1.5 gives 0.05 s.
    EXPECT_NEAR(animator->StateTime(), 1.5f / 30.0f, 1e-6f);
    EXPECT_FALSE(animator->Play("swim"));
}

TEST_F(AnimatorTest, InitialisationAndUnknownParametersAreReportedOnce) {
    EXPECT_TRUE(animator->IsInitialized());
    engine::LogCapture capture;
    animator->SetBool("Fly", true);
    animator->SetBool("Fly", true);
    animator->SetFloat("Run", 1.0f);  // Run is a bool
    // Three calls give two warnings: the repeated "Fly" is reported once, and writing a float to
    // the bool "Run" is the second.
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 2u);
    EXPECT_TRUE(capture.Contains("no bool parameter \"Fly\""));
    EXPECT_TRUE(capture.Contains("no float parameter \"Run\""));

    // Disabling drops the initialised state: there is no current state, a write is refused with a
    // warning, and a read gives false. Enabling initialises the animator again.
    animator->SetEnabled(false);
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_EQ(animator->CurrentState(), nullptr);
    animator->SetBool("Attack", true);
    EXPECT_FALSE(animator->GetBool("Attack"));
    EXPECT_TRUE(capture.Contains("not initialised"));
    animator->SetEnabled(true);
    EXPECT_TRUE(animator->IsInitialized());

    // With no controller set, an enabled animator still counts as uninitialised.
    Animator* empty = engine::GameObject::Create("plain")->AddComponent<Animator>();
    EXPECT_FALSE(empty->IsInitialized());
}

// Each text is valid JSON, so the refusal comes from the controller's own checks and not from the
// JSON parser. The reason is matched as a fragment of the message, so the wording around it may
// change.
TEST(AnimatorController, MalformedGraphsAreRefusedWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {R"([])", "must be an object"},
        {R"({"states": []})", "no states"},
        {R"({"states": [{"name": "a"}, {"name": "a"}]})", "named twice"},
        {R"({"parameters": [{"name": "p", "type": "string"}], "states": [{"name": "a"}]})", "no type"},
        {R"({"states": [{"name": "a"}], "defaultState": "b"})", "default state"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b"}]})", "unknown state"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "any", "to": "a", "conditions": [{"parameter": "x", "mode": "if"}]}]})",
         "unknown parameter"},
        {R"({"parameters": [{"name": "f", "type": "float"}], "states": [{"name": "a"}],
             "transitions": [{"from": "any", "to": "a", "conditions": [{"parameter": "f", "mode": "if"}]}]})",
         "does not fit"},
        {R"({"states": [{"name": "a", "speed": "fast"}]})", "finite number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::ParseAnimatorController(nlohmann::json::parse(c.json), &error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave " << error;
    }
}

TEST(AnimatorTemplate, TheControllerComesFromTheTemplateField) {
    platform::MainThreadDispatcher dispatcher;
    engine::Engine engine(&dispatcher);
    engine::RegisterAnimComponents();
    std::string error;
    // In these brace lists, a list made up of pairs that start with a string becomes an object,
    // and other lists become arrays. The extra braces around the component therefore make
    // "components" an array of one object.
    nlohmann::json node = {
        {"name", "actor"},
        {"components",
         {{{"type", "Animator"}, {"fields", {{"controller", nlohmann::json::parse(kActorController)}}}}}}};
    auto tree = engine::ParseTemplate(node, &error);
    ASSERT_TRUE(tree) << error;
    engine::GameObject* actor = engine::InstantiateTree(*tree, "actor");
    auto* a = actor->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsInitialized());
    // Nothing has set IsGround here, so true can only come from the "default" in the controller's
    // JSON.
    EXPECT_TRUE(a->GetBool("IsGround"));
    a->SetBool("Run", true);
    engine.Tick(1.0f / 30.0f);
    EXPECT_EQ(a->CurrentStateName(), "run");
    // A copy starts afresh in the default state.
    auto* copy = engine::Object::Instantiate(*actor)->GetComponent<Animator>();
    // The source is in "run" with Run set, and no tick has passed since the copy, so "idle" shows
    // that the current state was not carried over.
    EXPECT_EQ(copy->CurrentStateName(), "idle");
}

}  // namespace
