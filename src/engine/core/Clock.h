// Clocks behind the engine's time: a monotonic millisecond clock and the UTC wall clock.
//
// The process has one current clock (the system clock unless a test installs another). Reading it is
// thread-safe; install a replacement before starting threads that read it, and keep it alive until
// they stop (Clock::Install keeps the installed clock alive until it is replaced).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace engine {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds on a monotonic clock with an arbitrary origin; never goes back.
    virtual std::int64_t MonotonicMs() const = 0;
    // Milliseconds since 1970-01-01 UTC.
    virtual std::int64_t UtcMs() const = 0;
};

class SystemClock final : public IClock {
public:
    std::int64_t MonotonicMs() const override;
    std::int64_t UtcMs() const override;
};

// A clock that moves only when told (for tests). Thread-safe.
class ManualClock final : public IClock {
public:
    explicit ManualClock(std::int64_t monotonicMs = 0, std::int64_t utcMs = 1'700'000'000'000)
        : m_Monotonic(monotonicMs), m_Utc(utcMs) {}
    std::int64_t MonotonicMs() const override { return m_Monotonic.load(); }
    std::int64_t UtcMs() const override { return m_Utc.load(); }
    // Moves both clocks forward by ms milliseconds.
    void Advance(std::int64_t ms) {
        m_Monotonic.fetch_add(ms);
        m_Utc.fetch_add(ms);
    }
    void SetUtcMs(std::int64_t ms) { m_Utc.store(ms); }

private:
    std::atomic<std::int64_t> m_Monotonic;
    std::atomic<std::int64_t> m_Utc;
};

class Clock {
public:
    // The current clock.
    static const IClock& Current();
    static std::int64_t MonotonicMs() { return Current().MonotonicMs(); }
    static std::int64_t UtcMs() { return Current().UtcMs(); }
    // Installs a clock (nullptr restores the system clock).
    static void Install(std::shared_ptr<IClock> clock);
};

// Installs a clock for the lifetime of a scope (tests), restoring the system clock after.
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<IClock> clock) { Clock::Install(std::move(clock)); }
    ~ScopedClock() { Clock::Install(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace engine
