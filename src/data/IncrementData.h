// IncrementData: A rising price step.
//
// A read-only row of the design table "increment" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class IncrementData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kIncrementTable.IsInt(column); }

    IncrementData() = default;
    IncrementData(std::int32_t type, std::int32_t num, std::int32_t money_id, std::int32_t money)
        : m_Type(type), m_Num(num), m_Money_id(money_id), m_Money(money) {}

    // 1 the price of a like, 2 the price of a shop refresh
    TABLE_FIELD(std::int32_t, Type)
    // which like or refresh step the row prices
    TABLE_FIELD(std::int32_t, Num)
    // not read by the client
    TABLE_FIELD(std::int32_t, Money_id)
    // the price
    TABLE_FIELD(std::int32_t, Money)
};
