// AbilityData: An ability kind: 1 hit points, 2 speed, 3 power, 4 range, 5 distance, 6 defence.
//
// A read-only row of the design table "ability" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/DataBase.h"

class AbilityData : public DataBase {
public:
    // The table's column type list: 'i' an int32 cell, 's' a length-prefixed text cell.
    static constexpr std::string_view kColumnTypes = "isiii";
    // Whether column `column` of the table is an int cell; false for a column outside the list.
    static bool IsInt(int column) { return ColumnIsInt(kColumnTypes, column); }

    AbilityData() = default;
    AbilityData(std::int32_t id, const std::string& name, std::int32_t init_value, std::int32_t max_levelup,
                std::int32_t add_value)
        : m_Id(id),
          m_Name(name),
          m_Init_value(init_value),
          m_Max_levelup(max_levelup),
          m_Add_value(add_value) {}

    // ability kind
    TABLE_FIELD(std::int32_t, Id)
    // not read by the client
    TABLE_FIELD(std::string, Name)
    // base value
    TABLE_FIELD(std::int32_t, Init_value)
    // not read by the client
    TABLE_FIELD(std::int32_t, Max_levelup)
    // percentage points added per point gained
    TABLE_FIELD(std::int32_t, Add_value)
};
