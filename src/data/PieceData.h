// PieceData: A fragment exchange row kept for its column list; no table ever fills it.
//
// A read-only row with no design table of its own (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/DataBase.h"

class PieceData : public DataBase {
public:
    // The table's column type list: 'i' an int32 cell, 's' a length-prefixed text cell.
    static constexpr std::string_view kColumnTypes = "iiii";
    // Whether column `column` of the table is an int cell; false for a column outside the list.
    static bool IsInt(int column) { return ColumnIsInt(kColumnTypes, column); }

    PieceData() = default;
    PieceData(std::int32_t id, std::int32_t exchange_item, std::int32_t money_id, std::int32_t money)
        : m_Id(id), m_Exchange_item(exchange_item), m_Money_id(money_id), m_Money(money) {}

    TABLE_FIELD(std::int32_t, Id)
    TABLE_FIELD(std::int32_t, Exchange_item)
    TABLE_FIELD(std::int32_t, Money_id)
    TABLE_FIELD(std::int32_t, Money)
};
