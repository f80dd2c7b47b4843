// LevelData: A battle level of an actor, from level 0.
//
// A read-only row of the design table "level" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class LevelData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kLevelTable.IsInt(column); }

    LevelData() = default;
    LevelData(std::int32_t level, std::int32_t exp, std::int32_t speed, std::int32_t size)
        : m_Level(level), m_Exp(exp), m_Speed(speed), m_Size(size) {}

    // level number
    TABLE_FIELD(std::int32_t, Level)
    // experience that fills this level
    TABLE_FIELD(std::int32_t, Exp)
    // not read by the client
    TABLE_FIELD(std::int32_t, Speed)
    // the actor's display scale in percent at this level
    TABLE_FIELD(std::int32_t, Size)
};
