// The rank tier of a server record as an index into GlobalData::DanTextArray and DanImageArray.
//
// The server's tier is meant to be 0 to 11; a value outside is logged and clamped to the nearest
// end, so a bad record shows the lowest or the highest tier instead of reading past the tables.
// Thread: main thread (it logs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

std::size_t ClampDanTier(std::int64_t tier);
// The same check for the displays that show nothing for a bad tier: the index when the tier is 0
// to 11, else none (logged).
std::optional<std::size_t> DanTierIndex(std::int64_t tier);
