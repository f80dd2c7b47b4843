// ShopData: A shop good and its price.
//
// A read-only row of the design table "shop" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/DataBase.h"

class ShopData : public DataBase {
public:
    // The table's column type list: 'i' an int32 cell, 's' a length-prefixed text cell.
    static constexpr std::string_view kColumnTypes = "iii";
    // Whether column `column` of the table is an int cell; false for a column outside the list.
    static bool IsInt(int column) { return ColumnIsInt(kColumnTypes, column); }

    ShopData() = default;
    ShopData(std::int32_t item_id, std::int32_t money_id, std::int32_t money)
        : m_Item_id(item_id), m_Money_id(money_id), m_Money(money) {}

    // the item sold
    TABLE_FIELD(std::int32_t, Item_id)
    // the item paid with: 1 coins, 2 diamonds, or a fragment item id
    TABLE_FIELD(std::int32_t, Money_id)
    // the price, counted in that item
    TABLE_FIELD(std::int32_t, Money)
};
