#include "foundation/TimerOne.h"

void TimerOne::Add(float start, std::function<void()> action) {
    auto entry = std::make_shared<OneTimerData>();
    entry->action = std::move(action);
    Store(std::move(entry), SecondsToMs(start));
}

void TimerOne::Update(std::int64_t delta) {
    AliveTime += delta;
    for (const auto& entry : Snapshot()) {
        if (!IsStored(entry) || AliveTime < entry->StartTime) {
            continue;
        }
        // Marked before it runs: even an action that throws leaves with its entry.
        RemoveKeys.push_back(entry->Id);
        RunAction(*entry);
    }
    // Clear() inside an action empties RemoveKeys, so ids reused after it are never removed here.
    for (const std::int64_t id : RemoveKeys) {
        TimerDic.erase(id);
    }
    RemoveKeys.clear();
}
