/*
 * Manages the coroutine handle a Routine owns on assignment and destruction, and stamps each wait
 * with its starting frame and clock as the routine suspends.
 */
#include "engine/core/Routine.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_Handle)
            m_Handle.destroy();
        m_Handle = other.m_Handle;
        other.m_Handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (m_Handle)
        m_Handle.destroy();
}

namespace detail {
void PrepareWait(RoutineWait& wait) {
    Engine* engine = Engine::Current();
    wait.frame = engine ? engine->FrameCount() : 0;
    // Turns the requested duration into an absolute deadline: a 3 second wait begun at game time
    // 10 gets due = 13.
    if (wait.kind == RoutineWait::Kind::GameSeconds)
        wait.due += engine ? engine->GameTime() : 0.0;
    if (wait.kind == RoutineWait::Kind::RealSeconds)
        wait.due += Time::RealtimeSinceStartup();
}
}  // namespace detail

}  // namespace engine
