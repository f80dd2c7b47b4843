// PayData: A real-money product; Texture and Descript come from Json/pay.json.
//
// A read-only row of the design table "pay" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class PayData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kPayTable.IsInt(column); }

    PayData() = default;
    PayData(std::int32_t id, std::int32_t type, std::int32_t num, std::int32_t packid, std::int32_t money,
            std::int32_t platform, const std::string& storeid, const std::string& texture,
            const std::string& descript)
        : m_Id(id),
          m_Type(type),
          m_Num(num),
          m_Packid(packid),
          m_Money(money),
          m_Platform(platform),
          m_Storeid(storeid),
          m_Texture(texture),
          m_Descript(descript) {}

    // product id
    TABLE_FIELD(std::int32_t, Id)
    // product kind; the top-up list shows Type 1
    TABLE_FIELD(std::int32_t, Type)
    // diamonds the purchase gives
    TABLE_FIELD(std::int32_t, Num)
    // not read by the client
    TABLE_FIELD(std::int32_t, Packid)
    // price in hundredths of the currency unit
    TABLE_FIELD(std::int32_t, Money)
    // platform code; the top-up list shows Platform 1
    TABLE_FIELD(std::int32_t, Platform)
    // the store's product id
    TABLE_FIELD(std::string, Storeid)
    // icon name
    TABLE_FIELD(std::string, Texture)
    // description; also the statistics event name of a purchase
    TABLE_FIELD(std::string, Descript)
};
