// MapData: A map layout row (held, not read by the client).
//
// A read-only row of the design table "map" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class MapData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kMapTable.IsInt(column); }

    MapData() = default;
    MapData(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t x_zone, std::int32_t y_zone,
            std::int32_t resource_point, std::int32_t reborn_point)
        : m_Id(id),
          m_X(x),
          m_Y(y),
          m_X_zone(x_zone),
          m_Y_zone(y_zone),
          m_Resource_point(resource_point),
          m_Reborn_point(reborn_point) {}

    TABLE_FIELD(std::int32_t, Id)
    TABLE_FIELD(std::int32_t, X)
    TABLE_FIELD(std::int32_t, Y)
    TABLE_FIELD(std::int32_t, X_zone)
    TABLE_FIELD(std::int32_t, Y_zone)
    TABLE_FIELD(std::int32_t, Resource_point)
    TABLE_FIELD(std::int32_t, Reborn_point)
};
