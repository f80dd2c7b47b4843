// One-shot timer table (see TimerParent.h for clock, snapshot and failure rules).
//
// Thread: main thread only.
#pragma once

#include <functional>

#include "foundation/TimerParent.h"

class TimerOne : public TimerParent {
public:
    // Runs `action` once, `start` seconds from now on this table's clock. A due time equal to the
    // clock fires, so start 0 fires at the next Update (also one of 0 ms). Cannot be removed by id
    // from the caller's side (the id is not returned).
    void Add(float start, std::function<void()> action);

    // Advances the clock by delta ms, fires every due entry of the snapshot once and removes it.
    void Update(std::int64_t delta) override;
};
