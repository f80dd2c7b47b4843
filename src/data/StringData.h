// StringData: A text in both languages (held, not read by the client).
//
// A read-only row of the design table "string" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class StringData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kStringTable.IsInt(column); }

    StringData() = default;
    StringData(std::int32_t id, const std::string& chinese, const std::string& english,
               const std::string& texture)
        : m_Id(id), m_Chinese(chinese), m_English(english), m_Texture(texture) {}

    TABLE_FIELD(std::int32_t, Id)
    TABLE_FIELD(std::string, Chinese)
    TABLE_FIELD(std::string, English)
    TABLE_FIELD(std::string, Texture)
};
