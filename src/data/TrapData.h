// TrapData: A trap kind.
//
// A read-only row of the design table "trap" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class TrapData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kTrapTable.IsInt(column); }

    TrapData() = default;
    TrapData(std::int32_t id, const std::string& name, std::int32_t damage, std::int32_t buffid,
             std::int32_t time, std::int32_t once, const std::string& effect)
        : m_Id(id),
          m_Name(name),
          m_Damage(damage),
          m_Buffid(buffid),
          m_Time(time),
          m_Once(once),
          m_Effect(effect) {}

    // trap kind
    TABLE_FIELD(std::int32_t, Id)
    // not read by the client
    TABLE_FIELD(std::string, Name)
    // damage of the trap
    TABLE_FIELD(std::int32_t, Damage)
    // buff the trap gives
    TABLE_FIELD(std::int32_t, Buffid)
    // life in seconds
    TABLE_FIELD(std::int32_t, Time)
    // how many times the trap triggers
    TABLE_FIELD(std::int32_t, Once)
    // effect template name under Prefabs/effects/props_effects/
    TABLE_FIELD(std::string, Effect)
};
