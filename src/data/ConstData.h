// ConstData: the columns of the design table "const". The table is decoded and dropped: no row is
// ever built; the class keeps the column type list and the row shape.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class ConstData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kConstTable.IsInt(column); }

    ConstData() = default;
    // `current_review_version` is a pair-list text, parsed by StrToList.
    ConstData(std::string_view current_review_version, std::int32_t max_num, std::int32_t hurt_offset,
              std::int32_t exp_per_level)
        : m_Current_review_version(StrToList(current_review_version)),
          m_Max_num(max_num),
          m_Hurt_offset(hurt_offset),
          m_Exp_per_level(exp_per_level) {}

    TABLE_FIELD(std::vector<PropertyData>, Current_review_version)
    TABLE_FIELD(std::int32_t, Max_num)
    TABLE_FIELD(std::int32_t, Hurt_offset)
    TABLE_FIELD(std::int32_t, Exp_per_level)
};
