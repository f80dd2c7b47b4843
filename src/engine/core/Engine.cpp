/*
 * Runs the per-frame loop of a component engine and owns its handle table, phase hooks, tasks and
 * coroutine routines. A tick drains the main-thread queue, runs pending starts, catches up on
 * fixed steps, then goes through updates, tasks, routines, late updates and the later phases, with
 * destroys processed at the end. Callbacks may add or remove work while a list is being walked, so
 * the loops fix their length up front, mark entries dead and compact afterwards. Objects are
 * reached through slot and id pairs that go through the one current engine, which must exist
 * before handles can resolve.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "platform/dispatch/MainThreadDispatcher.h"

namespace engine {
namespace {

// Set as the last act of the constructor and cleared as the last act of the destructor. It is a
// plain pointer with no synchronisation of its own.
Engine* g_Current = nullptr;
// Shared by successive engines and never reset, so a handle kept from an earlier Engine does not
// match an object of a later one merely because the slot numbers agree. Ids start at 1, leaving 0
// for empty slots.
std::atomic<std::int32_t> g_NextInstanceId{1};

// Rounds of deferred work per frame before the rest waits for the next frame (a Start that adds a
// component whose Start adds another, a destroy whose OnDestroy destroys again, ...).
constexpr int kMaxRounds = 64;

void LogThrow(const char* hook, const Component& c, const char* what) {
    Log::Error(fmt::format("{} of {} on \"{}\" threw: {}", hook, c.TypeName(), c.Name(), what));
}

// Runs fn, logging an exception that escapes it. Returns false when it threw.
template <class Fn>
bool Call(const char* hook, const Component& c, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        LogThrow(hook, c, e.what());
    } catch (...) {
        LogThrow(hook, c, "unknown exception");
    }
    return false;
}

}  // namespace

namespace detail {
// With no engine alive each handle resolves to null, so a Ref that outlives the engine can still
// be queried.
Object* ResolveHandle(std::uint32_t slot, std::int32_t instanceId) {
    return g_Current ? g_Current->Resolve(slot, instanceId) : nullptr;
}
std::uint32_t HandleSlotOf(const Object& object) {
    return object.m_HandleSlot;
}
}  // namespace detail

// The switch has no default case, and the fallback after it covers a value cast from outside the
// enum.
const char* FramePhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::Dispatch:
            return "Dispatch";
        case FramePhase::Start:
            return "Start";
        case FramePhase::FixedStep:
            return "FixedStep";
        case FramePhase::AfterFixedStep:
            return "AfterFixedStep";
        case FramePhase::Update:
            return "Update";
        case FramePhase::Tasks:
            return "Tasks";
        case FramePhase::LateUpdate:
            return "LateUpdate";
        case FramePhase::UIEvents:
            return "UIEvents";
        case FramePhase::Render:
            return "Render";
        case FramePhase::EndOfFrame:
            return "EndOfFrame";
    }
    return "?";
}

// An object that was not cloned maps to itself, so a reference pointing outside the cloned set
// keeps its target while one inside it moves to the copy.
Object* CloneMap::Map(Object* original) const {
    auto it = m_Map.find(original);
    return it == m_Map.end() ? original : it->second;
}

// ---- engine lifetime ------------------------------------------------------------------------

Engine::Engine(platform::MainThreadDispatcher* dispatcher)
    : m_Dispatcher(dispatcher ? dispatcher : &platform::MainThreadDispatcher::Instance()),
      m_ActiveScene(std::make_unique<Scene>("Empty")),
      m_KeptScene(std::make_unique<Scene>("DontDestroyOnLoad")),
      m_StartMs(Clock::MonotonicMs()) {
    if (g_Current)
        throw std::logic_error("engine: another Engine is still alive");
    m_Slots.push_back({});  // slot 0 is never used, so a zeroed Ref never resolves
    // Published only after the check and the reserved slot, so a constructor that throws leaves
    // the existing engine current. The two scenes are built before this point and cannot reach
    // this engine through Get().
    g_Current = this;
}

Engine::~Engine() {
    TearDown(*m_ActiveScene);
    TearDown(*m_KeptScene);
    m_Tasks.clear();
    DropRoutines();
    FlushGraveyard();
    // Cleared last, because destroy callbacks run during the teardown above may still resolve
    // handles or call Get().
    g_Current = nullptr;
}

Engine& Engine::Get() {
    if (!g_Current)
        throw std::logic_error("engine: no Engine exists (create one first)");
    return *g_Current;
}

Engine* Engine::Current() {
    return g_Current;
}

void Engine::Shutdown() {
    if (m_ShutDown)
        return;
    // Set before any callback runs, so an OnApplicationQuit that calls Shutdown again returns at
    // once. Quit callbacks go out before either scene is torn down, while components can still
    // reach each other.
    m_ShutDown = true;
    ForEachComponent([](Component& c) {
        if (c.m_Awoken)
            Call("OnApplicationQuit", c, [&] { c.OnApplicationQuit(); });
    });
    TearDown(*m_ActiveScene);
    TearDown(*m_KeptScene);
    m_Tasks.clear();
    DropRoutines();
    FlushGraveyard();
}

void Engine::SetPaused(bool paused) {
    if (paused == m_Paused)
        return;
    // Stored before the callbacks, so a component that sets the same state again from
    // OnApplicationPause does not start a second round of notifications.
    m_Paused = paused;
    ForEachComponent([paused](Component& c) {
        if (c.m_Awoken)
            Call("OnApplicationPause", c, [&] { c.OnApplicationPause(paused); });
    });
}

void Engine::ForEachComponent(const std::function<void(Component&)>& fn) {
    const std::size_t n = m_Updatables.size();
    // The count is taken once, so components added by a callback are not visited. The live size is
    // checked as well, in case a callback shortens the list.
    for (std::size_t i = 0; i < n && i < m_Updatables.size(); ++i) {
        Component* c = m_Updatables[i];
        if (c && !c->IsDestroyed())
            fn(*c);
    }
}

// ---- handles --------------------------------------------------------------------------------

void Engine::Register(Object& object) {
    // Takes the most recently freed slot first and grows the table only when none is free. The
    // fresh id tells the new occupant apart from earlier users of that slot.
    std::uint32_t slot;
    if (!m_FreeSlots.empty()) {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_Slots.size());
        m_Slots.push_back({});
    }
    const std::int32_t id = g_NextInstanceId.fetch_add(1);
    m_Slots[slot] = {&object, id};
    object.m_InstanceId = id;
    object.m_HandleSlot = slot;
    ++m_LiveObjects;
}

void Engine::Unregister(Object& object) {
    if (object.m_Destroyed)
        return;
    // The flag makes a second call a no-op, which keeps the slot from entering the free list twice
    // and the live count from dropping twice.
    object.m_Destroyed = true;
    Slot& slot = m_Slots[object.m_HandleSlot];
    if (slot.object == &object) {
        slot = {};
        m_FreeSlots.push_back(object.m_HandleSlot);
        --m_LiveObjects;
    }
}

// A slot number alone is not enough, since slots are reused. If slot 5 held id 12 and now holds id
// 20, a handle of (5, 12) fails the id comparison and yields null instead of the new object.
Object* Engine::Resolve(std::uint32_t slot, std::int32_t id) const {
    if (slot >= m_Slots.size())
        return nullptr;
    const Slot& s = m_Slots[slot];
    return s.id == id ? s.object : nullptr;
}

bool Engine::Guard(const char* hook, const Component& component, const std::function<void()>& fn) {
    return Call(hook, component, fn);
}

// ---- the frame ------------------------------------------------------------------------------

void Engine::Tick(float frameSeconds) {
    // A nested tick would advance the time and frame count and walk the same lists in the middle
    // of the outer frame, so it is refused.
    if (m_InFrame) {
        Log::Error("engine: Tick called from inside a frame; ignored");
        return;
    }
    // Game time must not run backwards, because fixed steps and timed routine waits compare
    // against it.
    if (frameSeconds < 0.0f)
        frameSeconds = 0.0f;
    m_InFrame = true;
    m_DeltaTime = frameSeconds;
    m_GameTime += frameSeconds;
    ++m_FrameCount;

    EnterPhase(FramePhase::Dispatch);
    m_Dispatcher->Drain([](const std::string& message) {
        Log::Error(fmt::format("main-thread dispatch: a queued callback threw: {}", message));
    });
    RunHooks(FramePhase::Dispatch, frameSeconds);
    EnterPhase(FramePhase::Start);
    RunStarts();
    RunHooks(FramePhase::Start, frameSeconds);
    RunFixedSteps();
    EnterPhase(FramePhase::Update);
    RunUpdates(false);
    RunHooks(FramePhase::Update, frameSeconds);
    EnterPhase(FramePhase::Tasks);
    RunTasks();
    RunRoutines();
    RunHooks(FramePhase::Tasks, frameSeconds);
    EnterPhase(FramePhase::LateUpdate);
    RunUpdates(true);
    RunHooks(FramePhase::LateUpdate, frameSeconds);
    EnterPhase(FramePhase::UIEvents);
    RunHooks(FramePhase::UIEvents, frameSeconds);
    EnterPhase(FramePhase::Render);
    RunHooks(FramePhase::Render, frameSeconds);
    EnterPhase(FramePhase::EndOfFrame);
    ProcessDestroys();
    RunHooks(FramePhase::EndOfFrame, frameSeconds);
    // Hooks of the last phase may destroy objects too; this second pass handles them in the same
    // frame.
    ProcessDestroys();
    FlushGraveyard();
    m_Phase.reset();
    m_InFrame = false;
}

void Engine::RunStarts() {
    for (int round = 0; round < kMaxRounds && !m_PendingStarts.empty(); ++round) {
        std::vector<Ref<Component>> batch;
        // Components queued while the batch runs land in the emptied member list and form the next
        // round, so the vector being iterated is never modified. Whatever is left after the last
        // round stays queued for the next frame.
        batch.swap(m_PendingStarts);
        for (const Ref<Component>& ref : batch) {
            Component* c = ref.Get();
            if (!c)
                continue;
            // Cleared before the checks, so that a component skipped here as inactive can be
            // queued again.
            c->m_PendingStart = false;
            if (c->m_Started || !c->IsActiveAndEnabled())
                continue;  // re-queued by its next OnEnable
            // Set before the call, so a Start that throws is logged once and not retried, and the
            // component still receives updates.
            c->m_Started = true;
            Call("Start", *c, [c] { c->Start(); });
        }
    }
}

// Advances fixed time in whole steps until less than one step of game time is left over. With a
// step of 0.02 and 0.05 seconds owed, two steps run and 0.01 carries into the next frame; a short
// frame may run none. The small tolerance keeps rounding error from delaying a step that is
// exactly due.
void Engine::RunFixedSteps() {
    int steps = 0;
    while (m_FixedTime + kFixedDeltaTime <= m_GameTime + 1e-9) {
        if (steps == kMaxFixedSteps) {
            m_FixedTime = m_GameTime;  // drop the debt rather than spiral
            break;
        }
        m_FixedTime += kFixedDeltaTime;
        ++steps;
        // Makes DeltaTime() report the fixed step to the components and to the hooks of both fixed
        // phases.
        m_InFixedStep = true;
        EnterPhase(FramePhase::FixedStep);
        const std::size_t n = m_Updatables.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = m_Updatables[i];
            if (!c || !c->m_Started || !c->IsActiveAndEnabled())
                continue;
            Call("FixedUpdate", *c, [c] { c->FixedUpdate(); });
        }
        RunHooks(FramePhase::FixedStep, kFixedDeltaTime);
        EnterPhase(FramePhase::AfterFixedStep);
        RunHooks(FramePhase::AfterFixedStep, kFixedDeltaTime);
        m_InFixedStep = false;
    }
}

void Engine::RunUpdates(bool late) {
    const std::size_t n = m_Updatables.size();  // components added meanwhile wait for their Start
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = m_Updatables[i];
        if (!c || !c->m_Started || !c->m_Enabled || c->IsDestroyed() || !c->m_GameObject->ActiveInHierarchy())
            continue;
        if (late) {
            Call("LateUpdate", *c, [c] { c->LateUpdate(); });
        } else {
            Call("Update", *c, [c] { c->Update(); });
        }
    }
}

// ---- phase hooks ----------------------------------------------------------------------------

std::uint64_t Engine::AddPhaseHook(FramePhase phase, PhaseHook hook, int order) {
    if (!hook)
        return 0;
    auto entry = std::make_shared<Hook>();
    entry->token = m_NextHookToken++;
    entry->phase = phase;
    entry->order = order;
    entry->fn = std::move(hook);
    // Sorts by phase, then order, then token. Tokens only grow, so hooks with equal phase and
    // order run in the sequence they were added.
    const auto before = [](const std::shared_ptr<Hook>& a, const std::shared_ptr<Hook>& b) {
        if (a->phase != b->phase)
            return a->phase < b->phase;
        if (a->order != b->order)
            return a->order < b->order;
        return a->token < b->token;
    };
    m_Hooks.insert(std::upper_bound(m_Hooks.begin(), m_Hooks.end(), entry, before), entry);
    return entry->token;
}

void Engine::RemovePhaseHook(std::uint64_t token) {
    for (auto it = m_Hooks.begin(); it != m_Hooks.end(); ++it) {
        if ((*it)->token == token) {
            (*it)->removed = true;  // a snapshot being run may still hold it
            m_Hooks.erase(it);
            return;
        }
    }
}

void Engine::RunHooks(FramePhase phase, float seconds) {
    // Works on a copy, since a hook may add or remove hooks. The shared pointers keep a hook alive
    // even if it removes itself while running, and a hook added now first runs the next time its
    // phase comes round.
    std::vector<std::shared_ptr<Hook>> snapshot;
    for (const auto& hook : m_Hooks)
        if (hook->phase == phase)
            snapshot.push_back(hook);
    for (const auto& hook : snapshot) {
        if (hook->removed)
            continue;
        try {
            hook->fn(seconds);
        } catch (const std::exception& e) {
            Log::Error(fmt::format("{} hook {} threw: {}", FramePhaseName(phase), hook->token, e.what()));
        } catch (...) {
            Log::Error(
                fmt::format("{} hook {} threw: unknown exception", FramePhaseName(phase), hook->token));
        }
    }
}

float Engine::DeltaTime() const {
    return m_InFixedStep ? kFixedDeltaTime : m_DeltaTime;
}

// ---- tasks ----------------------------------------------------------------------------------

TaskId Engine::StartTask(Component& owner, TaskStep step) {
    if (!step)
        return 0;
    if (!owner.IsActiveAndEnabled() || owner.IsDestroyed()) {
        Log::Warning(fmt::format("{} on \"{}\": task not started, the component is not active",
                                 owner.TypeName(), owner.Name()));
        return 0;
    }
    const TaskId id = m_NextTaskId++;
    const std::size_t index = m_Tasks.size();
    m_Tasks.push_back({Ref<Component>(&owner), id, {}, m_FrameCount});
    bool again = false;
    const bool ok = Call("task step", owner, [&] { again = step(); });
    // Looked up again by index, because the step may have started other tasks and moved the
    // vector's storage. An id that has become 0 means the task was stopped during its own first
    // step.
    Task& task = m_Tasks[index];
    if (task.id == id && ok && again && owner.IsActiveAndEnabled()) {
        task.step = std::move(step);
        return id;
    }
    task.id = 0;
    return id;
}

void Engine::RunTasks() {
    const std::size_t n = m_Tasks.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A task started in frame 10 has already had its step for that frame, so it is next
        // stepped in frame 11.
        if (m_Tasks[i].id == 0 || m_Tasks[i].startFrame >= m_FrameCount)
            continue;
        Component* owner = m_Tasks[i].owner.Get();
        if (!owner || !owner->IsActiveAndEnabled()) {
            m_Tasks[i].id = 0;
            continue;
        }
        const TaskId id = m_Tasks[i].id;
        // Moved out before the call: the step may start tasks and reallocate the vector, or stop
        // itself and clear the stored function, and neither may destroy the function that is
        // executing.
        TaskStep step = std::move(m_Tasks[i].step);
        bool again = false;
        const bool ok = Call("task step", *owner, [&] { again = step(); });
        Task& task = m_Tasks[i];  // the vector may have grown
        if (task.id == id && ok && again) {
            task.step = std::move(step);
        } else {
            task.id = 0;
        }
    }
    // Dead tasks are removed only after the loop, so indices held by the loop and by a nested
    // StartTask stay valid.
    std::erase_if(m_Tasks, [](const Task& t) { return t.id == 0; });
}

// The owner must match as well as the id, so a component cannot stop another's task. The entry
// stays in the list, marked dead, until RunTasks compacts it.
void Engine::StopTask(const Component& owner, TaskId id) {
    for (Task& t : m_Tasks)
        if (t.id == id && t.owner.Id() == owner.InstanceId()) {
            t.id = 0;
            t.step = nullptr;
        }
}

void Engine::StopTasksOf(const Component& owner) {
    for (Task& t : m_Tasks)
        if (t.id != 0 && t.owner.Id() == owner.InstanceId()) {
            t.id = 0;
            t.step = nullptr;
        }
}

bool Engine::IsTaskRunning(const Component& owner, TaskId id) const {
    if (id == 0)
        return false;
    for (const Task& t : m_Tasks)
        if (t.id == id && t.owner.Id() == owner.InstanceId())
            return true;
    return false;
}

// ---- routines -------------------------------------------------------------------------------

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
    if (!routine)
        return 0;
    if (!owner.IsActiveAndEnabled() || owner.IsDestroyed()) {
        Log::Warning(fmt::format("{} on \"{}\": routine not started, the component is not active",
                                 owner.TypeName(), owner.Name()));
        return 0;
    }
    // Allocated separately so its address stays fixed: the routine may start others and grow the
    // vector while ResumeRoutine still holds a reference to this entry.
    auto entry = std::make_unique<RoutineEntry>();
    entry->owner = Ref<Component>(&owner);
    entry->id = m_NextRoutineId++;
    entry->handle = routine.Release();
    RoutineEntry* raw = entry.get();
    m_Routines.push_back(std::move(entry));
    const RoutineId id = raw->id;
    ResumeRoutine(*raw);
    return id;
}

// Runs the routine's next part. Returns false once it has ended (its frame is then destroyed).
bool Engine::ResumeRoutine(RoutineEntry& entry) {
    Component* owner = entry.owner.Get();
    if (!entry.stopped && owner && owner->IsActiveAndEnabled()) {
        // While this is set, the stop and drop functions leave the frame alone, since destroying a
        // coroutine that is not suspended is undefined behaviour. A stop requested meanwhile is
        // honoured below, once control returns.
        entry.running = true;
        entry.handle.resume();
        entry.running = false;
        if (auto error = entry.handle.promise().error) {
            entry.handle.promise().error = nullptr;
            // Rethrown inside Call so that a routine's exception is logged like one from any other
            // hook; the routine then ends.
            Call("routine", *owner, [&error] { std::rethrow_exception(error); });
            entry.stopped = true;
        }
    } else {
        entry.stopped = true;
    }
    // A finished coroutine stays suspended at its end until destroyed explicitly, so both endings
    // release the frame here. The emptied handle marks the entry for removal.
    if (entry.stopped || entry.handle.done()) {
        entry.handle.destroy();
        entry.handle = {};
        entry.stopped = true;
        return false;
    }
    return true;
}

void Engine::RunRoutines() {
    const std::size_t n = m_Routines.size();  // routines started meanwhile wait for the next frame
    const double realNow = Time::RealtimeSinceStartup();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& entry = *m_Routines[i];
        if (!entry.handle || entry.running)
            continue;
        if (entry.stopped) {
            ResumeRoutine(entry);  // destroys it
            continue;
        }
        const RoutineWait& wait = entry.handle.promise().wait;
        // A wait begun in this frame is not examined until a later one, so even a condition that
        // already holds costs at least one frame.
        if (wait.frame >= m_FrameCount)
            continue;
        bool due = true;
        switch (wait.kind) {
            case RoutineWait::Kind::Frame:
                break;
            case RoutineWait::Kind::GameSeconds:
                due = m_GameTime + 1e-9 >= wait.due;
                break;
            case RoutineWait::Kind::RealSeconds:
                due = realNow + 1e-9 >= wait.due;
                break;
            case RoutineWait::Kind::Until: {
                Component* owner = entry.owner.Get();
                // With the owner gone, due stays true and ResumeRoutine ends the routine. With an
                // empty condition the routine simply continues.
                if (!owner || !wait.condition) {
                    break;
                }
                const std::function<bool()>& condition = wait.condition;
                if (!Call("routine condition", *owner, [&] { due = condition(); })) {
                    // A condition that throws ends the routine; marking it due gets the frame
                    // destroyed in this pass.
                    entry.stopped = true;
                    due = true;
                }
                break;
            }
        }
        if (due)
            ResumeRoutine(entry);
    }
    std::erase_if(m_Routines, [](const auto& e) { return !e->handle && !e->running; });
}

// Only marks the routine. Its frame, and the locals in it, live until the running part suspends or
// RunRoutines next reaches the entry.
void Engine::StopRoutine(const Component& owner, RoutineId id) {
    for (auto& e : m_Routines)
        if (e->id == id && e->owner.Id() == owner.InstanceId())
            e->stopped = true;
}

void Engine::StopRoutinesOf(const Component& owner) {
    for (auto& e : m_Routines) {
        if (e->handle && e->owner.Id() == owner.InstanceId()) {
            e->stopped = true;
            // Unlike StopRoutine, this destroys a suspended frame immediately, running the
            // destructors of its locals. A routine that stops its own component's routines is only
            // marked, and ResumeRoutine destroys it afterwards.
            if (!e->running) {
                e->handle.destroy();
                e->handle = {};
            }
        }
    }
}

// A stopped routine reports false at once, even while its frame still exists.
bool Engine::IsRoutineRunning(const Component& owner, RoutineId id) const {
    if (id == 0)
        return false;
    for (const auto& e : m_Routines)
        if (e->id == id && e->owner.Id() == owner.InstanceId())
            return e->handle && !e->stopped;
    return false;
}

void Engine::DropRoutines() {
    for (auto& e : m_Routines) {
        // Entries that are running are kept, because a ResumeRoutine further up the call stack
        // still refers to them.
        if (e->handle && !e->running) {
            e->handle.destroy();
            e->handle = {};
        }
    }
    std::erase_if(m_Routines, [](const auto& e) { return !e->handle; });
}

}  // namespace engine
