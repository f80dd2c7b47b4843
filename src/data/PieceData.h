// PieceData: a fragment exchange row shape with a column type list of its own; no table block ever
// fills it and nothing looks it up. A plain value.
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class PieceData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kPieceLayout.IsInt(column); }

    PieceData() = default;
    PieceData(std::int32_t id, std::int32_t exchange_item, std::int32_t money_id, std::int32_t money)
        : m_Id(id), m_Exchange_item(exchange_item), m_Money_id(money_id), m_Money(money) {}

    TABLE_FIELD(std::int32_t, Id)
    TABLE_FIELD(std::int32_t, Exchange_item)
    TABLE_FIELD(std::int32_t, Money_id)
    TABLE_FIELD(std::int32_t, Money)
};
