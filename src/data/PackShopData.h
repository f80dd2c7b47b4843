// PackShopData: A pack offer; Descript comes from Json/packshop.json.
//
// A read-only row of the design table "packshop" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class PackShopData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kPackShopTable.IsInt(column); }

    PackShopData() = default;
    PackShopData(std::int32_t packid, std::int32_t money_id, std::int32_t money, const std::string& descript)
        : m_Packid(packid), m_Money_id(money_id), m_Money(money), m_Descript(descript) {}

    // the pack offered
    TABLE_FIELD(std::int32_t, Packid)
    // not read by the client
    TABLE_FIELD(std::int32_t, Money_id)
    // the price
    TABLE_FIELD(std::int32_t, Money)
    // not read by the client
    TABLE_FIELD(std::string, Descript)
};
