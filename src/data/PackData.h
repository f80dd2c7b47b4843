// PackData: a reward pack of the design table "pack": its contents as {item id, count} pairs.
//
// A read-only row built once at start-up by GameConfigManager and shared by pointer for the whole
// run; main thread only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class PackData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kPackTable.IsInt(column); }

    PackData() = default;
    // `item` is the pair-list text of the cell, parsed by StrToList.
    PackData(std::int32_t id, std::string_view item) : m_Id(id), m_Item(StrToList(item)) {}

    // pack id
    TABLE_FIELD(std::int32_t, Id)
    // {item id, count} per content, in order
    TABLE_FIELD(std::vector<PropertyData>, Item)
};
