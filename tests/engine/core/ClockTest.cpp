/*
 * Checks that a ScopedClock puts a ManualClock behind the static Clock calls for one block, and
 * that Advance(250) moves both readings, 1000 to 1250 and 5000 to 5250.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"

using engine::Clock;
using engine::ManualClock;
using engine::ScopedClock;

TEST(ClockTest, ManualClockDrivesTheCurrentClock) {
    auto manual = std::make_shared<ManualClock>(1000, 5000);
    {
        ScopedClock scoped(manual);
        EXPECT_EQ(Clock::MonotonicMs(), 1000);
        manual->Advance(250);
        EXPECT_EQ(Clock::MonotonicMs(), 1250);
        EXPECT_EQ(Clock::UtcMs(), 5250);
    }
    // The system clock is back: its UTC reading is after 2020.
    EXPECT_GT(Clock::UtcMs(), 1'577'836'800'000);
}
