/*
 * Answers frame-time queries from the current Engine, with zero when there is none, and takes raw
 * clock readings straight from Clock.
 */
#include "engine/core/Time.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"

namespace engine {

float Time::DeltaTime() {
    Engine* e = Engine::Current();
    return e ? e->DeltaTime() : 0.0f;
}

double Time::GameTime() {
    Engine* e = Engine::Current();
    return e ? e->GameTime() : 0.0;
}

double Time::RealtimeSinceStartup() {
    Engine* e = Engine::Current();
    if (!e)
        return 0.0;
    // The difference is taken before the division, so the clock's arbitrary origin drops out:
    // 12500 - 10000 ms gives 2.5 s.
    return static_cast<double>(Clock::MonotonicMs() - e->StartMonotonicMs()) / 1000.0;
}

std::int64_t Time::FrameCount() {
    Engine* e = Engine::Current();
    return e ? e->FrameCount() : 0;
}

float Time::FixedDeltaTime() {
    return Engine::kFixedDeltaTime;
}

std::int64_t Time::MonotonicMs() {
    return Clock::MonotonicMs();
}

std::int64_t Time::UtcMs() {
    return Clock::UtcMs();
}

}  // namespace engine
