// ItemData: An item of the game: currencies, battle pick-ups, skins, weapons, axes, fragments, flares, gifts.
//
// A read-only row of the design table "item" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class ItemData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kItemTable.IsInt(column); }

    ItemData() = default;
    ItemData(std::int32_t id, std::int32_t type, std::int32_t value, std::int32_t up_limit, std::int32_t rare,
             std::int32_t money_id, std::int32_t money)
        : m_Id(id),
          m_Type(type),
          m_Value(value),
          m_Up_limit(up_limit),
          m_Rare(rare),
          m_Money_id(money_id),
          m_Money(money) {}

    // item id, the key of items everywhere
    TABLE_FIELD(std::int32_t, Id)
    // ItemType value
    TABLE_FIELD(std::int32_t, Type)
    // effect amount: experience for RESOURCE, hit points for ADDBLOOD
    TABLE_FIELD(std::int32_t, Value)
    // not read by the client
    TABLE_FIELD(std::int32_t, Up_limit)
    // quality; 2 to 5 select a quality frame
    TABLE_FIELD(std::int32_t, Rare)
    // currency paid out when exchanged away: 1 coins, 2 diamonds
    TABLE_FIELD(std::int32_t, Money_id)
    // amount of that currency per item
    TABLE_FIELD(std::int32_t, Money)
};
