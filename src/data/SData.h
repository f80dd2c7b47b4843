// SData: A battle item skill.
//
// A read-only row of the design table "skill" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class SData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kSkillTable.IsInt(column); }

    SData() = default;
    SData(std::int32_t id, const std::string& name, std::int32_t selfeffect, std::int32_t buffid,
          std::int32_t trapid, std::int32_t trapnum, std::int32_t range, std::int32_t bomb,
          const std::string& effect)
        : m_Id(id),
          m_Name(name),
          m_Selfeffect(selfeffect),
          m_Buffid(buffid),
          m_Trapid(trapid),
          m_Trapnum(trapnum),
          m_Range(range),
          m_Bomb(bomb),
          m_Effect(effect) {}

    // skill id
    TABLE_FIELD(std::int32_t, Id)
    // not read by the client
    TABLE_FIELD(std::string, Name)
    // 1 heal the user to full, 2 remove the user's debuffs
    TABLE_FIELD(std::int32_t, Selfeffect)
    // buff of the skill; 0 none
    TABLE_FIELD(std::int32_t, Buffid)
    // trap the skill places; 0 none
    TABLE_FIELD(std::int32_t, Trapid)
    // how many traps it places
    TABLE_FIELD(std::int32_t, Trapnum)
    // not read by the client
    TABLE_FIELD(std::int32_t, Range)
    // weapon id of the bullet the skill fires; 0 none
    TABLE_FIELD(std::int32_t, Bomb)
    // effect template name under Prefabs/effects/props_effects/; empty for none
    TABLE_FIELD(std::string, Effect)
};
