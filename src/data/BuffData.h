// BuffData: a buff of the design table "buff".
//
// A read-only row built once at start-up by GameConfigManager and shared by pointer for the whole
// run; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class BuffData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kBuffTable.IsInt(column); }

    BuffData() = default;
    // `property` is the pair-list text of the cell, parsed by StrToList.
    BuffData(std::int32_t id, const std::string& name, std::int32_t positive, std::string_view property,
             std::int32_t infection, std::int32_t time, const std::string& effect)
        : m_Id(id),
          m_Name(name),
          m_Positive(positive),
          m_Property(StrToList(property)),
          m_Infection(infection),
          m_Time(time),
          m_Effect(effect) {}

    // buff id
    TABLE_FIELD(std::int32_t, Id)
    // not read by the client
    TABLE_FIELD(std::string, Name)
    // 0 marks a debuff; other values a positive buff
    TABLE_FIELD(std::int32_t, Positive)
    // {property kind, amount} effects of the buff
    TABLE_FIELD(std::vector<PropertyData>, Property)
    // non-zero: the buff spreads to others
    TABLE_FIELD(std::int32_t, Infection)
    // duration in seconds
    TABLE_FIELD(std::int32_t, Time)
    // effect template name under Prefabs/effects/props_effects/; empty for none
    TABLE_FIELD(std::string, Effect)
};
