// ShopData: A shop good and its price.
//
// A read-only row of the design table "shop" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class ShopData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kShopTable.IsInt(column); }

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
