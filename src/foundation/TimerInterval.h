// Repeating timer table (see TimerParent.h for clock, snapshot and failure rules).
//
// Thread: main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/TimerParent.h"

class TimerInterval : public TimerParent {
public:
    // Runs `action` first `start` seconds from now and then every `interval` seconds. Returns the id
    // for Remove; ids are 0, 1, 2, ... in order of addition (again from 0 after Clear).
    std::int64_t Add(float start, float interval, std::function<void()> action);

    // Advances the clock by delta ms; each due entry fires once and its due time moves on by its
    // interval. An entry that fell behind fires once per update until it has caught up.
    void Update(std::int64_t delta) override;
};
