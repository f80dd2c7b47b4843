// AbilityData: An ability kind: 1 hit points, 2 speed, 3 power, 4 range, 5 distance, 6 defence.
//
// A read-only row of the design table "ability" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class AbilityData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kAbilityTable.IsInt(column); }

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
