// CoinData: A coin pack bought with diamonds; Texture and Descript come from Json/coin.json.
//
// A read-only row of the design table "coin" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class CoinData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kCoinTable.IsInt(column); }

    CoinData() = default;
    CoinData(std::int32_t id, std::int32_t type, std::int32_t num, std::int32_t present, std::int32_t diamond,
             std::int32_t platform, const std::string& texture, const std::string& descript)
        : m_Id(id),
          m_Type(type),
          m_Num(num),
          m_Present(present),
          m_Diamond(diamond),
          m_Platform(platform),
          m_Texture(texture),
          m_Descript(descript) {}

    // pack id
    TABLE_FIELD(std::int32_t, Id)
    // the item id the pack gives
    TABLE_FIELD(std::int32_t, Type)
    // how many of that item
    TABLE_FIELD(std::int32_t, Num)
    // not read by the client
    TABLE_FIELD(std::int32_t, Present)
    // price in diamonds
    TABLE_FIELD(std::int32_t, Diamond)
    // the coin shop shows Platform 1
    TABLE_FIELD(std::int32_t, Platform)
    // icon name
    TABLE_FIELD(std::string, Texture)
    // description
    TABLE_FIELD(std::string, Descript)
};
