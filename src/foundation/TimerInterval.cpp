#include "foundation/TimerInterval.h"

std::int64_t TimerInterval::Add(float start, float interval, std::function<void()> action) {
    auto entry = std::make_shared<IntervalTimerData>();
    entry->action = std::move(action);
    entry->IntervalTime = SecondsToMs(interval);
    return Store(std::move(entry), SecondsToMs(start));
}

void TimerInterval::Update(std::int64_t delta) {
    AliveTime += delta;
    for (const auto& entry : Snapshot()) {
        if (!IsStored(entry) || AliveTime < entry->StartTime) {
            continue;
        }
        RunAction(*entry);
        // Also for an entry its own action removed: harmless, as it is no longer stored.
        entry->StartTime =
            SaturatingAdd(entry->StartTime, static_cast<IntervalTimerData&>(*entry).IntervalTime);
    }
}
