// Routines: code that runs across frames on a component, written as a C++20 coroutine.
//
//     engine::Routine Blink(Ref<Image> image) {   // a member function works the same way
//         co_await engine::WaitSeconds(3.0f);      // game time (the sum of frame deltas)
//         ...
//         co_await engine::NextFrame();            // the next frame
//         co_await engine::WaitUntil([&] { return ready; });
//     }
//     TaskId id = component->StartRoutine(Blink(image));
//
// StartRoutine runs the routine at once up to its first co_await; later parts run in the frame phase
// Tasks (after the per-frame tasks, before the Tasks hooks), at most one part per routine and frame.
// Every wait lasts at least until the next frame:
//   - NextFrame(): the next frame;
//   - WaitSeconds(s): the first later frame whose game time (Time::GameTime) has moved on by s;
//   - WaitSecondsRealtime(s): the same on the monotonic clock (Time::RealtimeSinceStartup), which a
//     paused game or a test's ManualClock does not move with the frames;
//   - WaitUntil(condition): the first later frame in which condition() returns true (checked once
//     per frame, from the next frame on).
// A routine ends when its body returns. It is stopped for good (its coroutine frame destroyed, so
// locals are released and nothing after the current co_await runs) when its component is disabled,
// its object deactivated or destroyed, or by StopRoutine / StopAllRoutines; activating the object
// again does not restart it. A routine that throws is logged with its component and ends.
//
// Ownership: a Routine value owns its coroutine until StartRoutine takes it; dropping an unstarted
// Routine destroys it without running any of it. Main thread only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { Frame, GameSeconds, RealSeconds, Until };
    Kind kind = Kind::Frame;
    std::int64_t frame = 0;  // frame number when it suspended
    double due = 0.0;        // game or real time in seconds (GameSeconds, RealSeconds)
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_Handle(other.m_Handle) { other.m_Handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // True while the value still owns a coroutine.
    explicit operator bool() const { return static_cast<bool>(m_Handle); }
    // Hands the coroutine over (the engine's scheduler uses this).
    Handle Release() {
        Handle h = m_Handle;
        m_Handle = {};
        return h;
    }

private:
    explicit Routine(Handle handle) : m_Handle(handle) {}
    Handle m_Handle;
};

namespace detail {
// Fills in the frame number and clocks of the current engine.
void PrepareWait(RoutineWait& wait);

struct RoutineAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) {
        PrepareWait(wait);
        handle.promise().wait = std::move(wait);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// co_await NextFrame(): continue in the next frame.
inline detail::RoutineAwaiter NextFrame() {
    return {RoutineWait{RoutineWait::Kind::Frame, 0, 0.0, {}}};
}
// co_await WaitSeconds(s): continue once s seconds of game time have passed (s <= 0: next frame).
inline detail::RoutineAwaiter WaitSeconds(float seconds) {
    return {RoutineWait{RoutineWait::Kind::GameSeconds, 0, static_cast<double>(seconds), {}}};
}
// co_await WaitSecondsRealtime(s): the same on the monotonic clock.
inline detail::RoutineAwaiter WaitSecondsRealtime(float seconds) {
    return {RoutineWait{RoutineWait::Kind::RealSeconds, 0, static_cast<double>(seconds), {}}};
}
// co_await WaitUntil(condition): continue in the first later frame in which condition() is true.
inline detail::RoutineAwaiter WaitUntil(std::function<bool()> condition) {
    return {RoutineWait{RoutineWait::Kind::Until, 0, 0.0, std::move(condition)}};
}

}  // namespace engine
