// ConvertData: A resource-to-coin conversion step.
//
// A read-only row of the design table "convert" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class ConvertData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kConvertTable.IsInt(column); }

    ConvertData() = default;
    ConvertData(std::int32_t resource, std::int32_t coin) : m_Resource(resource), m_Coin(coin) {}

    // resource amount
    TABLE_FIELD(std::int32_t, Resource)
    // coins for it
    TABLE_FIELD(std::int32_t, Coin)
};
