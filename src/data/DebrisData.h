// DebrisData: A fragment and the item it exchanges into; Texture comes from Json/debris.json.
//
// A read-only row of the design table "debris" (plain values, built once at start-up by
// GameConfigManager and shared by pointer for the whole run; main thread only).
#pragma once

#include <cstdint>
#include <string>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class DebrisData : public DataBase {
public:
    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kDebrisTable.IsInt(column); }

    DebrisData() = default;
    DebrisData(std::int32_t id, std::int32_t item_id, const std::string& texture)
        : m_Id(id), m_Item_id(item_id), m_Texture(texture) {}

    // the fragment's item id
    TABLE_FIELD(std::int32_t, Id)
    // the item it exchanges into
    TABLE_FIELD(std::int32_t, Item_id)
    // icon name; callers build Textures/ui/debris/<Texture>.png
    TABLE_FIELD(std::string, Texture)
};
