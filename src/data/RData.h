// RData: A season tier.
//
// A read-only row of the design table "rank" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class RData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kRankTable.IsInt(column); }

    RData() = default;
    RData(std::int32_t rank, std::int32_t levelup_stars, std::int32_t increased_ranking,
          std::int32_t decreased_ranking, std::int32_t diamond)
        : m_Rank(rank),
          m_Levelup_stars(levelup_stars),
          m_Increased_ranking(increased_ranking),
          m_Decreased_ranking(decreased_ranking),
          m_Diamond(diamond) {}

    // tier number
    TABLE_FIELD(std::int32_t, Rank)
    // stars needed to move up from this tier
    TABLE_FIELD(std::int32_t, Levelup_stars)
    // a placing at or better than this gains a star
    TABLE_FIELD(std::int32_t, Increased_ranking)
    // a placing at or worse than this loses a star
    TABLE_FIELD(std::int32_t, Decreased_ranking)
    // not read by the client
    TABLE_FIELD(std::int32_t, Diamond)
};
