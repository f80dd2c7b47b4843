// SkinData: a skin or flare of the design table "skin". Id, Type and the ability text come from the
// table file; Name, Star, Deathid, Skinname and Describe from "Json/skin.json" (elements 1 to 5).
//
// A read-only row built once at start-up by GameConfigManager and shared by pointer for the whole
// run; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/DataBase.h"
#include "data/TableLayouts.h"

class SkinData : public DataBase {
public:
    // Ability kind -> number of times it occurs in the ability text, in order of first occurrence.
    using AbilityCounts = std::vector<std::pair<std::int32_t, std::int32_t>>;

    // Whether column `column` of the table is an int cell (its layout in data/TableLayouts.h);
    // false for a column outside the list.
    static bool IsInt(int column) { return kSkinTable.IsInt(column); }

    SkinData() = default;
    // `ability` is the skin's ability text (comma-separated ability kinds, empty parts skipped); it
    // gives AbilityList and AbilityDic.
    SkinData(std::int32_t id, std::int32_t type, const std::string& name, std::int32_t star,
             std::string_view ability, const std::string& deathid, const std::string& skinname,
             const std::string& describe)
        : m_Id(id),
          m_Type(type),
          m_Name(name),
          m_Star(star),
          m_AbilityList(StrToAbilityList(ability)),
          m_AbilityDic(CountAbilities(m_AbilityList)),
          m_Deathid(deathid),
          m_Skinname(skinname),
          m_Describe(describe) {}

    // The count of ability kind `kind` in AbilityDic; 0 when it does not occur.
    std::int32_t AbilityCount(std::int32_t kind) const {
        for (const auto& [k, count] : m_AbilityDic) {
            if (k == kind) {
                return count;
            }
        }
        return 0;
    }

    // skin or flare id (an item id)
    TABLE_FIELD(std::int32_t, Id)
    // category: 1 skin, 2 flare
    TABLE_FIELD(std::int32_t, Type)
    // display name
    TABLE_FIELD(std::string, Name)
    // not read by the client
    TABLE_FIELD(std::int32_t, Star)
    // the ability kinds in text order, with repeats
    TABLE_FIELD(std::vector<std::int32_t>, AbilityList)
    // each ability kind with its number of occurrences
    TABLE_FIELD(AbilityCounts, AbilityDic)
    // the actor's death effect (for a flare: its shadow effect)
    TABLE_FIELD(std::string, Deathid)
    // art name of the icon and the animation assets
    TABLE_FIELD(std::string, Skinname)
    // not read by the client
    TABLE_FIELD(std::string, Describe)

private:
    static AbilityCounts CountAbilities(const std::vector<std::int32_t>& list) {
        AbilityCounts counts;
        for (std::int32_t kind : list) {
            auto it = counts.begin();
            while (it != counts.end() && it->first != kind) {
                ++it;
            }
            if (it == counts.end()) {
                counts.emplace_back(kind, 1);
            } else {
                ++it->second;
            }
        }
        return counts;
    }
};
