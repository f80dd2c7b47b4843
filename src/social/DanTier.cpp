/*
 * Turns a rank tier from the server into an index that fits the tier tables, either by pulling a
 * bad value to the nearest end or by returning none, with a warning in both cases.
 */
#include "social/DanTier.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "foundation/GlobalData.h"

std::size_t ClampDanTier(std::int64_t tier) {
    // Both tables must have equal length, since the bound taken from one also guards lookups in
    // the other.
    static_assert(GlobalData::DanTextArray.size() == GlobalData::DanImageArray.size());
    constexpr auto last = static_cast<std::int64_t>(GlobalData::DanTextArray.size() - 1);
    if (tier >= 0 && tier <= last) {
        return static_cast<std::size_t>(tier);
    }
    const std::int64_t clamped = tier < 0 ? 0 : last;
    engine::Log::Warning(fmt::format("rank tier {} is outside 0 to {}; shown as {}", tier, last, clamped));
    return static_cast<std::size_t>(clamped);
}

std::optional<std::size_t> DanTierIndex(std::int64_t tier) {
    constexpr auto last = static_cast<std::int64_t>(GlobalData::DanTextArray.size() - 1);
    if (tier >= 0 && tier <= last)
        return static_cast<std::size_t>(tier);
    engine::Log::Warning(fmt::format("rank tier {} is outside 0 to {}; shown without a tier", tier, last));
    return std::nullopt;
}
