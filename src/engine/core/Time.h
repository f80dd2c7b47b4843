// Time of the frame loop: frame delta, game time, time since start-up, and the two clocks.
//
// Frame values are set by Engine::Tick at the start of each frame and read by game code during it.
// The clocks come from engine::Clock (Clock.h), which tests replace with a ManualClock. Frame values
// are main thread only; MonotonicMs and UtcMs may be read from any thread.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    // Seconds of the current frame, as given to Engine::Tick (inside FixedUpdate and fixed-step
    // hooks: FixedDeltaTime).
    static float DeltaTime();
    // Seconds of game time: the sum of the frame deltas since the engine was created.
    static double GameTime();
    // Seconds on the monotonic clock since the engine was created.
    static double RealtimeSinceStartup();
    // Frames ticked since the engine was created (1 during the first Tick).
    static std::int64_t FrameCount();
    // The fixed step: 0.02 s (50 Hz).
    static float FixedDeltaTime();

    // Integer milliseconds on the monotonic clock (arbitrary origin).
    static std::int64_t MonotonicMs();
    // Milliseconds since 1970-01-01 UTC.
    static std::int64_t UtcMs();
};

}  // namespace engine
