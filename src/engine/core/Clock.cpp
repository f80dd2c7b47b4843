#include "engine/core/Clock.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct ClockState {
    std::atomic<const IClock*> current{nullptr};
    std::mutex mutex;
    // Every clock ever installed stays alive: a thread may still read the one it loaded just before
    // a replacement. Tests install a handful; the cost is nothing.
    std::vector<std::shared_ptr<IClock>> kept;
    SystemClock system;
};

ClockState& State() {
    static ClockState* state = new ClockState();
    return *state;
}

}  // namespace

std::int64_t SystemClock::MonotonicMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::UtcMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

const IClock& Clock::Current() {
    ClockState& state = State();
    const IClock* clock = state.current.load(std::memory_order_acquire);
    return clock ? *clock : state.system;
}

void Clock::Install(std::shared_ptr<IClock> clock) {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    if (clock)
        state.kept.push_back(clock);
    state.current.store(clock.get(), std::memory_order_release);
}

}  // namespace engine
