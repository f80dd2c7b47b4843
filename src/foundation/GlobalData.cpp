/*
 * Keeps a running server clock and guards reads of the constant tables. SetServerTime pairs a
 * server time with a monotonic reading, and ServerNow adds what has elapsed since; the table
 * getters pass through one range check.
 */
#include "foundation/GlobalData.h"

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

namespace {

// Takes a signed 64-bit index so that negative values are caught and logged as they were given.
template <class Table>
bool InTable(const Table& table, std::int64_t index, std::string_view what) {
    if (index >= 0 && index < static_cast<std::int64_t>(table.size())) {
        return true;
    }
    engine::Log::Error(fmt::format("{} {} is outside the table (0 to {})", what, index, table.size() - 1));
    return false;
}

// The value of ServerTime last stamped, and the monotonic time of the stamp.
std::int64_t g_StampedServerTime = 0;
std::int64_t g_StampMonotonicMs = 0;

}  // namespace

void GlobalData::SetServerTime(std::int64_t ms) {
    ServerTime = ms;
    g_StampedServerTime = ms;
    g_StampMonotonicMs = engine::Clock::MonotonicMs();
}

std::int64_t GlobalData::ServerNow() {
    if (ServerTime == 0)
        return 0;
    // A differing value means ServerTime was assigned directly, so it is stamped now. Stamped as
    // 5000 at monotonic 200, a read at 230 gives 5030.
    if (ServerTime != g_StampedServerTime)
        SetServerTime(ServerTime);
    return ServerTime + (engine::Clock::MonotonicMs() - g_StampMonotonicMs);
}

// Callers get the queue itself, so what they push or pop is seen by the others.
std::deque<std::any>& GlobalData::ChatCache() {
    static std::deque<std::any> cache;
    return cache;
}

std::deque<std::string>& GlobalData::NotifyQueue() {
    static std::deque<std::string> queue;
    return queue;
}

std::string_view GlobalData::DanText(std::int64_t tier) {
    return InTable(DanTextArray, tier, "rank tier") ? DanTextArray[tier] : std::string_view();
}

std::string_view GlobalData::DanImage(std::int64_t tier) {
    return InTable(DanImageArray, tier, "rank tier") ? DanImageArray[tier] : std::string_view();
}

std::string_view GlobalData::FragmentImg(std::int64_t index) {
    return InTable(FragmentImgArray, index, "fragment picture") ? FragmentImgArray[index]
                                                                : std::string_view();
}

NameColor GlobalData::NameColorOf(std::int64_t index) {
    // Entry 0 is the white fallback, so reordering the table would change it.
    return InTable(NameColorArray, index, "name colour") ? NameColorArray[index] : NameColorArray[0];
}

std::string_view GlobalData::AbilityName(std::int64_t index) {
    return InTable(g_AbilityName, index, "ability") ? g_AbilityName[index] : std::string_view();
}
