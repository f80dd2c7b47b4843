/*
 * Holds what the timer tables share: entry storage, time conversion and guarded calls. Store gives
 * an entry its id and due time; a derived Update moves AliveTime, walks a Snapshot, checks each
 * entry with IsStored and fires it through RunAction. The snapshot's shared pointers keep an entry
 * alive while its own action removes it.
 */
#include "foundation/TimerParent.h"

#include <cmath>
#include <exception>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Log.h"

void TimerData::DoAction() {
    if (action) {
        action();
    }
}

void TimerParent::Update(std::int64_t) {}

void TimerParent::Remove(std::int64_t id) {
    if (TimerDic.erase(id) == 0) {
        engine::Log::Error("The Timerid is not exist in TimerDic");
    }
}

void TimerParent::Clear() {
    TimerDic.clear();
    RemoveKeys.clear();
    CurrentId = 0;
    AliveTime = 0;
}

std::int64_t TimerParent::SecondsToMs(float seconds) {
    const float ms = seconds * 1000.0f;
    // 2^63 is exactly representable as a float; anything at or above it does not fit.
    constexpr float limit = 9223372036854775808.0f;
    if (std::isnan(ms)) {
        engine::Log::Error("timer time is not a number; using 0 ms");
        return 0;
    }
    // The cast below is undefined for values outside int64, infinities included. -2^63 itself
    // fits, hence the strict < on that side.
    if (ms >= limit || ms < -limit) {
        engine::Log::Error(fmt::format("timer time {} s is out of range; clamped", seconds));
        return ms > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(ms);
}

std::int64_t TimerParent::SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // Overflow needs two operands of the same sign, so the sign of b tells which limit was passed:
    // 5000 plus the maximum stays at the maximum.
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

std::int64_t TimerParent::Store(std::shared_ptr<TimerData> entry, std::int64_t startMs) {
    const std::int64_t id = CurrentId++;
    entry->Id = id;
    entry->StartTime = SaturatingAdd(AliveTime, startMs);
    TimerDic[id] = std::move(entry);
    return id;
}

std::vector<std::shared_ptr<TimerData>> TimerParent::Snapshot() const {
    std::vector<std::shared_ptr<TimerData>> entries;
    entries.reserve(TimerDic.size());
    for (const auto& [id, entry] : TimerDic) {
        entries.push_back(entry);
    }
    return entries;
}

bool TimerParent::IsStored(const std::shared_ptr<TimerData>& entry) const {
    auto it = TimerDic.find(entry->Id);
    // The pointer is compared too, because ids restart after Clear: a new entry 0 must not pass
    // for the old entry 0.
    return it != TimerDic.end() && it->second == entry;
}

void TimerParent::RunAction(TimerData& entry) {
    try {
        entry.DoAction();
    } catch (const std::exception& failure) {
        engine::Log::Error(fmt::format("timer action failed: {}", failure.what()));
    } catch (...) {
        engine::Log::Error("timer action failed: unknown exception");
    }
}
