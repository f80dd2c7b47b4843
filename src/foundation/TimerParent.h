// Base of the timer tables: a private millisecond clock that moves only when the owner calls Update,
// and the entries keyed by a 64-bit id.
//
// Times are given in seconds as single-precision floats and become whole milliseconds as the float
// product seconds * 1000 truncated toward zero (0.7 s is 700 ms, 0.0333 s is 33 ms).
//
// A pass (Update) works on a snapshot of the entries stored when it began: entries added by an action
// wait for the next update; entries removed by an action (or the whole table, by Clear) are skipped.
// An action that throws is logged ("timer action failed: ...") and the pass goes on; a one-shot entry
// that threw is still removed, so it never fires twice.
//
// Thread: main thread only, no lock. Lifetime: a table lives as long as its owner; actions are owned
// by their entries and dropped when the entry is removed or the table cleared.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// One entry of a table.
class TimerData {
public:
    virtual ~TimerData() = default;
    // Calls the action (nothing when it is empty).
    virtual void DoAction();

    std::int64_t Id = 0;         // the id the entry is stored under
    std::int64_t StartTime = 0;  // due time in ms on the owning table's clock
    std::function<void()> action;
};

// Entry of a one-shot table.
class OneTimerData : public TimerData {};

// Entry of a repeating table.
class IntervalTimerData : public TimerData {
public:
    std::int64_t IntervalTime = 0;  // ms added to StartTime after each firing
};

class TimerParent {
public:
    TimerParent() = default;
    TimerParent(const TimerParent&) = delete;
    TimerParent& operator=(const TimerParent&) = delete;
    virtual ~TimerParent() = default;

    // Advances the clock by delta ms and fires what is due. Empty here; the tables override it.
    virtual void Update(std::int64_t delta);

    // Removes an entry; logs the error "The Timerid is not exist in TimerDic" when there is none.
    void Remove(std::int64_t id);
    // Empties the table and sets CurrentId and AliveTime back to 0 (ids are then handed out again).
    void Clear();

    // seconds * 1000 in single precision, truncated toward zero. Values that do not fit (or NaN) are
    // logged and clamped.
    static std::int64_t SecondsToMs(float seconds);

    std::int64_t CurrentId = 0;  // id of the next added entry
    std::int64_t AliveTime = 0;  // the table's clock in ms
    std::map<std::int64_t, std::shared_ptr<TimerData>> TimerDic;
    std::vector<std::int64_t> RemoveKeys;  // one-shot ids fired in the current pass

protected:
    // Stores an entry under the next id, due `startMs` from now; returns its id.
    std::int64_t Store(std::shared_ptr<TimerData> entry, std::int64_t startMs);
    // The entries stored now, in ascending id order.
    std::vector<std::shared_ptr<TimerData>> Snapshot() const;
    // Whether this very entry is still stored (not removed, not cleared away).
    bool IsStored(const std::shared_ptr<TimerData>& entry) const;
    // a + b, held at the int64 limits instead of overflowing (a clamped huge time stays "never").
    static std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b);
    // Runs an entry's action; a failure is logged and does not leave the pass.
    static void RunAction(TimerData& entry);
};
