/*
 * Checks when the engine calls component hooks, frees objects, loads scenes, steps tasks and fixed
 * steps, and drains the dispatch queue. Components write to the fixture's journal, Tick drives the
 * frames, and the journal is then compared with the expected entries. Pure hook sequences are
 * table entries in kCases, run by LifecycleOrder; the separate tests cover refs, errors, scenes,
 * tasks and time. The static engine calls work on the fixture's current engine, so one must exist
 * when objects are created.
 */
#include <gmock/gmock.h>

#include "engine/core/Clock.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include "EngineFixture.h"

using engine::GameObject;
using engine::Ref;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// One lifecycle scenario: a script of engine calls, with "|" marking each frame in the journal.
struct LifecycleCase {
    // Also becomes the last part of the googletest name, so it must be unique in the table and use
    // only letters, digits and underscores.
    const char* name;
    // Receives the fixture for direct engine access, the journal to hand to its Recorders, and
    // tick, which runs one frame.
    std::function<void(EngineTest&, std::vector<std::string>&, const std::function<void()>& tick)> script;
    // The full journal including the "|" marks, but without LateUpdate entries, which the test
    // removes before comparing.
    std::vector<std::string> expected;
};

// Prints a case by its name, not as the bytes of the struct.
void PrintTo(const LifecycleCase& c, std::ostream* out) {
    *out << c.name;
}

class LifecycleOrder : public EngineTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleOrder, HooksRunInTheDefinedOrder) {
    auto& journal = m_Journal;
    auto tick = [&] {
        // The mark goes in before the frame runs, so entries after a "|" come from that frame or
        // from script calls that follow it.
        journal.push_back("|");
        m_Engine->Tick(0.01f);  // below the fixed step, so no FixedUpdate noise
    };
    GetParam().script(*this, journal, tick);
    std::vector<std::string> seen;
    // LateUpdate would only lengthen the expected lists. The match is by substring, so a tag
    // containing that word would be dropped too.
    for (const auto& e : journal)
        if (e.find("LateUpdate") == std::string::npos)
            seen.push_back(e);
    EXPECT_THAT(seen, ElementsAreArray(GetParam().expected));
}

const LifecycleCase kCases[] = {
    {"AddToActiveObject",
     [](EngineTest&, std::vector<std::string>& j, const std::function<void()>& tick) {
         // On an active object Awake and OnEnable run inside AddComponent, before the first mark,
         // while Start waits for the next frame.
         GameObject::Create("a")->AddComponent<Recorder>(&j, "a");
         tick();
         tick();
     },
     {"a:Awake", "a:OnEnable", "|", "a:Start", "a:Update", "|", "a:Update"}},
    {"CreateInactiveThenActivate",
     [](EngineTest&, std::vector<std::string>& j, const std::function<void()>& tick) {
         GameObject* o = GameObject::Create("a");
         o->SetActive(false);
         o->AddComponent<Recorder>(&j, "a");
         tick();
         // Nothing ran while the object was inactive. Awake and OnEnable now run inside this call,
         // which puts them between the two marks.
         o->SetActive(true);
         tick();
     },
     {"|", "a:Awake", "a:OnEnable", "|", "a:Start", "a:Update"}},
    {"InstantiateInactiveThenActivate",
     [](EngineTest&, std::vector<std::string>& j, const std::function<void()>& tick) {
         engine::ComponentRegistry::Instance().Register<Recorder>("Recorder");
         GameObject* original = GameObject::Create("t");
         original->SetActive(false);
         original->AddComponent<Recorder>(&j, "a");
         // The original stays inactive, so the "a:" entries come from the clone, which shows that
         // the journal pointer and tag carry over to the copy.
         GameObject* clone = engine::Object::Instantiate(*original);
         // The registry is shared by the whole process, so the entry is taken out again once the
         // clone exists.
         engine::ComponentRegistry::Instance().Clear();
         tick();
         clone->SetActive(true);
         tick();
     },
     {"|", "a:Awake", "a:OnEnable", "|", "a:Start", "a:Update"}},
    {"DeactivatedBeforeFirstFrameNeverStartsUntilBack",
     [](EngineTest&, std::vector<std::string>& j, const std::function<void()>& tick) {
         GameObject* o = GameObject::Create("a");
         o->AddComponent<Recorder>(&j, "a");
         // The object sleeps again before its first frame, so Start stays pending. Waking it
         // repeats OnEnable but not Awake, and Start follows in the next frame.
         o->SetActive(false);
         tick();
         o->SetActive(true);
         tick();
     },
     {"a:Awake", "a:OnEnable", "a:OnDisable", "|", "a:OnEnable", "|", "a:Start", "a:Update"}},
    {"ChildWakesWithItsParent",
     [](EngineTest&, std::vector<std::string>& j, const std::function<void()>& tick) {
         GameObject* parent = GameObject::Create("p");
         parent->SetActive(false);
         parent->AddComponent<Recorder>(&j, "p");
         // The child is not inactive itself, but it sleeps because its parent does. Activating the
         // parent completes Awake and OnEnable for the parent before the child gets its own, and
         // in the frame both Starts come before the first Update.
         GameObject::Create("c", &parent->GetTransform())->AddComponent<Recorder>(&j, "c");
         tick();
         parent->SetActive(true);
         tick();
     },
     {"|", "p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable", "|", "p:Start", "c:Start", "p:Update",
      "c:Update"}},
    {"DisableAndEnableStartOnlyOnce",
     [](EngineTest&, std::vector<std::string>& j, const std::function<void()>& tick) {
         auto* r = GameObject::Create("a")->AddComponent<Recorder>(&j, "a");
         tick();
         // OnDisable runs inside this call and the next frame is empty for the component. Enabling
         // it again brings OnEnable but no second Start.
         r->SetEnabled(false);
         tick();
         r->SetEnabled(true);
         tick();
     },
     {"a:Awake", "a:OnEnable", "|", "a:Start", "a:Update", "a:OnDisable", "|", "a:OnEnable", "|",
      "a:Update"}},
    {"DestroyInsideUpdateIsDeferredToTheFrameEnd",
     [](EngineTest&, std::vector<std::string>& j, const std::function<void()>& tick) {
         auto* a = GameObject::Create("a")->AddComponent<Recorder>(&j, "a");
         GameObject::Create("b")->AddComponent<Recorder>(&j, "b");
         a->onUpdate = [](Recorder& self) {
             // Destroy only marks the object here, so the Note after it can still read the name.
             // OnDisable and OnDestroy follow at the end of this same frame, after b has updated.
             engine::Object::Destroy(&self.GetGameObject());
             self.Note(self.GetGameObject().Name() + " still usable");
         };
         tick();
         tick();
     },
     {"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable", "|", "a:Start", "b:Start", "a:Update",
      "a:a still usable", "b:Update", "a:OnDisable", "a:OnDestroy", "|", "b:Update"}},
    {"ComponentAddedInUpdateStartsNextFrame",
     [](EngineTest&, std::vector<std::string>& j, const std::function<void()>& tick) {
         // The component added during Update wakes at once, but Start and its first Update come in
         // the following frame.
         auto* a = GameObject::Create("a")->AddComponent<Recorder>(&j, "a");
         a->onUpdate = [&j](Recorder& self) {
             self.onUpdate = nullptr;
             self.GetGameObject().AddComponent<Recorder>(&j, "n");
         };
         tick();
         tick();
     },
     {"a:Awake", "a:OnEnable", "|", "a:Start", "a:Update", "n:Awake", "n:OnEnable", "|", "n:Start",
      "a:Update", "n:Update"}},
    {"DestroyBeforeAwakeRunsNoHooks",
     [](EngineTest&, std::vector<std::string>& j, const std::function<void()>& tick) {
         GameObject* o = GameObject::Create("a");
         o->SetActive(false);
         o->AddComponent<Recorder>(&j, "a");
         // The component never woke, so it gets no OnDisable or OnDestroy either and the journal
         // holds just the frame mark.
         engine::Object::Destroy(o);
         tick();
     },
     {"|"}},
    {"PauseResumeAndQuitReachWokenComponents",
     [](EngineTest& t, std::vector<std::string>& j, const std::function<void()>&) {
         GameObject::Create("a")->AddComponent<Recorder>(&j, "a");
         GameObject* sleeping = GameObject::Create("s");
         sleeping->SetActive(false);
         sleeping->AddComponent<Recorder>(&j, "s");
         t.m_Engine->SetPaused(true);
         // Repeating the current state sends nothing, so a single "a:Pause" is expected. The
         // sleeping "s" gets neither pause nor quit.
         t.m_Engine->SetPaused(true);
         t.m_Engine->SetPaused(false);
         t.m_Engine->Shutdown();
     },
     {"a:Awake", "a:OnEnable", "a:Pause", "a:Resume", "a:Quit", "a:OnDisable", "a:OnDestroy"}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, LifecycleOrder, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(EngineTest, RefReadsNoneOnlyOnceTheObjectIsFreed) {
    GameObject* o = GameObject::Create("a");
    auto* r = o->AddComponent<Recorder>();
    Ref<GameObject> object(o);
    Ref<Recorder> component(r);
    // A ref to a derived type converts to a ref to its base and follows the same component, so it
    // must read none at the same moment.
    Ref<engine::Component> base = component;
    Ref<GameObject> empty(nullptr);
    EXPECT_FALSE(empty);
    EXPECT_EQ(object.Get(), o);

    engine::Object::Destroy(o);
    EXPECT_EQ(object.Get(), o) << "destroy is deferred to the end of the frame";
    // Name lookup still finds an object that is waiting to be destroyed, unlike GetComponent,
    // which hides a component from the moment of Destroy.
    EXPECT_EQ(GameObject::Find("a"), o);
    Tick();
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    EXPECT_FALSE(base);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    EXPECT_EQ(m_Engine->ObjectCount(), 0u);
    // a new object reusing the freed slot is not mistaken for the old one
    GameObject* again = GameObject::Create("b");
    EXPECT_FALSE(object);
    // Ids are not reused even when the storage is; this is what lets an old ref tell the two
    // objects apart.
    EXPECT_NE(again->InstanceId(), object.Id());
}

TEST_F(EngineTest, RefOfAnEarlierEngineReadsNone) {
    Ref<GameObject> old(GameObject::Create("a"));
    m_Engine.reset();
    EXPECT_FALSE(old);
    m_Engine = std::make_unique<engine::Engine>(&m_Dispatcher);
    // This is the first object of the new engine, as "a" was in the old one, so a ref that trusted
    // its place within an engine could mistake it for its own.
    GameObject::Create("b");
    EXPECT_FALSE(old);
}

TEST_F(EngineTest, DestroyingAComponentKeepsItsObject) {
    auto& j = m_Journal;
    GameObject* o = GameObject::Create("a");
    auto* r = o->AddComponent<Recorder>(&j, "a");
    Tick();
    // Called between frames, this still leaves the component one full frame: the journal shows a
    // second Update and LateUpdate before OnDisable and OnDestroy.
    engine::Object::Destroy(r);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr) << "a component on its way out is not found";
    Tick();
    EXPECT_THAT(j, ElementsAre("a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:Update",
                               "a:LateUpdate", "a:OnDisable", "a:OnDestroy"));
    EXPECT_TRUE(Ref<GameObject>(o));
    engine::LogCapture log;
    // An object cannot lose its transform; the request is refused with a logged error.
    engine::Object::Destroy(&o->GetTransform());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot be destroyed"));
}

TEST_F(EngineTest, DelayedDestroyWaitsForGameTime) {
    Ref<GameObject> o(GameObject::Create("a"));
    engine::Object::Destroy(o.Get(), 0.1f);
    // Two ticks make 0.08 s of game time, short of the 0.1 s delay; the third brings it to 0.12 s.
    Tick(2, 0.04f);
    EXPECT_TRUE(o);
    Tick(1, 0.04f);
    EXPECT_FALSE(o);
}

class Thrower : public engine::Component {
protected:
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(EngineTest, AnExceptionIsLoggedWithTheComponentAndTheFrameGoesOn) {
    auto& j = m_Journal;
    GameObject::Create("bad")->AddComponent<Thrower>();
    GameObject::Create("good")->AddComponent<Recorder>(&j, "good");
    engine::LogCapture log;
    Tick(2);
    // One error per tick: a component that throws is not switched off, and the others keep
    // updating.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Thrower on \"bad\" threw: boom"));
    EXPECT_EQ(std::count(j.begin(), j.end(), "good:Update"), 2);
}

TEST_F(EngineTest, SceneLoadKeepsOnlyTheSurvivors) {
    auto& j = m_Journal;
    GameObject* kept = GameObject::Create("kept");
    kept->AddComponent<Recorder>(&j, "kept");
    GameObject::Create("child", &kept->GetTransform());
    Ref<GameObject> gone(GameObject::Create("gone"));
    gone->AddComponent<Recorder>(&j, "gone");
    // Passing a component keeps its whole object, together with the child below it.
    engine::Object::DontDestroyOnLoad(kept->GetComponent<Recorder>());
    engine::SceneManager::RegisterSceneBuilder(
        "Next", [&j](engine::Scene&) { GameObject::Create("built")->AddComponent<Recorder>(&j, "built"); });
    Tick();
    j.clear();

    engine::SceneManager::LoadScene("Next");
    // Outside a frame the load happens inside the call: the old objects are torn down before the
    // builder runs. The kept object has no entry, so it is neither disabled nor woken again.
    EXPECT_THAT(j, ElementsAre("gone:OnDisable", "gone:OnDestroy", "built:Awake", "built:OnEnable"));
    EXPECT_FALSE(gone) << "objects of the old scene read as none at once";
    EXPECT_EQ(engine::SceneManager::GetActiveScene().Name(), "Next");
    EXPECT_EQ(GameObject::Find("kept"), kept);
    EXPECT_NE(GameObject::Find("kept/child"), nullptr);
    EXPECT_NE(GameObject::Find("built"), nullptr);
    EXPECT_EQ(GameObject::Find("gone"), nullptr);
    EXPECT_EQ(&kept->GetScene(), &engine::SceneManager::DontDestroyOnLoadScene());
    Tick();
    EXPECT_THAT(j, ::testing::Contains("kept:Update"));
}

TEST_F(EngineTest, SceneLoadFromInsideUpdateAndUnknownScenes) {
    auto& j = m_Journal;
    auto* r = GameObject::Create("loader")->AddComponent<Recorder>(&j, "loader");
    r->onUpdate = [](Recorder& self) {
        engine::SceneManager::LoadScene("Elsewhere");
        self.Note("after load " + self.Name());  // the caller's own object is destroyed but not freed yet
    };
    std::string resolved;
    // The resolver supplies builders for names that were not registered. An empty builder means
    // the name is unknown.
    engine::SceneManager::SetSceneResolver([&resolved](std::string_view name) -> engine::SceneBuilder {
        resolved = name;
        if (name != "Elsewhere")
            return {};
        return [](engine::Scene&) { GameObject::Create("from resolver"); };
    });
    Tick();
    EXPECT_THAT(j, ::testing::Contains("loader:after load loader"));
    EXPECT_EQ(resolved, "Elsewhere");
    EXPECT_NE(GameObject::Find("from resolver"), nullptr);
    engine::SceneManager::LoadScene("Nowhere");
    // An unknown name still replaces the active scene, leaving one that has the name but no
    // objects.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().Name(), "Nowhere");
    EXPECT_EQ(engine::SceneManager::GetActiveScene().RootCount(), 0u);
}

// Writes a countdown task and its own Update into one journal, which shows how the two interleave.
// The journal must be set before Begin or the first frame, because both use it unchecked.
class Stepper : public engine::Component {
public:
    std::vector<std::string>* journal = nullptr;
    engine::TaskId Begin(int steps) {
        // The counter lives in the task itself, hence mutable. Begin(3) writes "step 3", "step 2"
        // and "step 1", and the last step returns false, which ends the task.
        return StartTask([this, left = steps]() mutable {
            journal->push_back("step " + std::to_string(left));
            return --left > 0;
        });
    }

protected:
    void Update() override { journal->push_back("Update"); }
};

TEST_F(EngineTest, TasksStepOncePerFrameFromTheCallThatStartsThem) {
    auto& j = m_Journal;
    auto* s = GameObject::Create("s")->AddComponent<Stepper>();
    s->journal = &j;
    Tick();
    j.clear();
    const engine::TaskId id = s->Begin(3);
    EXPECT_THAT(j, ElementsAre("step 3"));
    EXPECT_TRUE(s->IsTaskRunning(id));
    Tick(3);
    // Step 3 ran inside Begin, so three frames hold two more steps, each after that frame's
    // Update. The third frame has none because the task is over.
    EXPECT_THAT(j, ElementsAre("step 3", "Update", "step 2", "Update", "step 1", "Update"));
    EXPECT_FALSE(s->IsTaskRunning(id));
}

TEST_F(EngineTest, TasksStopWhenTheComponentIsDisabledOrDestroyed) {
    auto& j = m_Journal;
    auto* s = GameObject::Create("s")->AddComponent<Stepper>();
    s->journal = &j;
    const engine::TaskId a = s->Begin(100);
    s->SetEnabled(false);
    EXPECT_FALSE(s->IsTaskRunning(a));
    s->SetEnabled(true);
    const engine::TaskId b = s->Begin(100);
    Tick();
    engine::Object::Destroy(&s->GetGameObject());
    Tick();
    // Both Begin calls write "step 100" at once. Enabling the component again does not resume the
    // first task, so the one "step 99" belongs to the second.
    EXPECT_EQ(std::count(j.begin(), j.end(), "step 100"), 2);
    EXPECT_EQ(std::count(j.begin(), j.end(), "step 99"), 1) << "one step per frame, none after the destroy";
    (void)b;

    s = GameObject::Create("idle")->AddComponent<Stepper>();
    s->journal = &j;
    s->GetGameObject().SetActive(false);
    engine::LogCapture log;
    // An inactive object cannot run tasks: the call returns id 0 and logs a warning.
    EXPECT_EQ(s->Begin(1), 0u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "task not started"));
}

class FixedCounter : public engine::Component {
public:
    int fixed = 0;
    float seenDelta = 0;

protected:
    void FixedUpdate() override {
        ++fixed;
        // Read inside FixedUpdate on purpose: there DeltaTime is the fixed step, while after the
        // tick it is the frame's own length.
        seenDelta = engine::Time::DeltaTime();
    }
};

TEST_F(EngineTest, FixedStepsFollowGameTime) {
    auto* c = GameObject::Create("f")->AddComponent<FixedCounter>();
    std::vector<float> hook;
    const auto token = m_Engine->AddFixedStepHook([&hook](float dt) { hook.push_back(dt); });
    Tick(1, 0.05f);  // 2 steps, 0.01 s owed
    EXPECT_EQ(c->fixed, 2);
    EXPECT_FLOAT_EQ(c->seenDelta, 0.02f);
    EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.05f);
    // The 0.01 s left over plus this 0.01 s make one more full step, the third.
    Tick(1, 0.01f);
    EXPECT_EQ(c->fixed, 3);
    Tick(1, 10.0f);  // a stall: capped
    EXPECT_EQ(c->fixed, 3 + engine::Engine::kMaxFixedSteps);
    m_Engine->RemoveFixedStepHook(token);
    // Exactly one step follows the stall, so the time beyond the cap was dropped rather than
    // carried into later frames.
    Tick(1, 0.02f);
    EXPECT_EQ(hook.size(), static_cast<std::size_t>(3 + engine::Engine::kMaxFixedSteps));
    EXPECT_EQ(c->fixed, 4 + engine::Engine::kMaxFixedSteps);
}

TEST_F(EngineTest, TheLoopDrainsTheDispatchQueueOncePerFrame) {
    std::vector<int> ran;
    m_Dispatcher.Enqueue([&] {
        ran.push_back(1);
        // An item queued while the queue is being drained waits for the next frame, so items that
        // queue more work cannot hold up a frame forever.
        m_Dispatcher.Enqueue([&] { ran.push_back(2); });
    });
    m_Dispatcher.Enqueue([] { throw std::runtime_error("bad item"); });
    engine::LogCapture log;
    Tick();
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "bad item"));
    Tick();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(EngineTest, TimeFollowsTicksAndTheInstalledClock) {
    auto clock = std::make_shared<engine::ManualClock>(5'000, 1'700'000'000'000);
    engine::ScopedClock scoped(clock);
    // The engine has to be created under the manual clock so that its startup moment reads 5000.
    // Later 6500 - 5000 gives the 1.5 s of real time, while game time just sums the ticks: 3 x
    // 0.25 = 0.75.
    m_Engine.reset();
    m_Engine = std::make_unique<engine::Engine>(&m_Dispatcher);
    Tick(3, 0.25f);
    clock->Advance(1'500);
    EXPECT_EQ(engine::Time::FrameCount(), 3);
    EXPECT_DOUBLE_EQ(engine::Time::GameTime(), 0.75);
    EXPECT_DOUBLE_EQ(engine::Time::RealtimeSinceStartup(), 1.5);
    EXPECT_EQ(engine::Time::MonotonicMs(), 6'500);
    EXPECT_EQ(engine::Time::UtcMs(), 1'700'000'001'500);
}

}  // namespace
