// The design tables' columns, written once. The table compiler (tools/tablec) checks the readable
// sources and writes the table file and the completion files by these layouts; the data library
// decodes the table file, answers IsTableExits and IsInt, and builds the rows by the same layouts.
//
// A layout lists a table's columns in table-file order. Every column is a cell of the table file;
// a column with a completion element is also element N of the table's completion row, and the row
// builder takes it from there. The row builder therefore reads the leading columns up to the first
// completion column from the table file (ReadColumns) and the rest from the completion file.
//
// The row class's constructor takes one argument per column, in column order unless the layout
// gives a field order (the skin row takes its name and star before its ability text).
//
// Header-only constant data with no dependencies beyond the standard library; safe from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

enum class TableColumnKind {
    Int,        // an int32 cell; in a source a decimal int32; in a completion row a JSON integer
    Text,       // a length-prefixed UTF-8 text cell; in a completion row a JSON string
    Float,      // a text cell in the table file; in a completion row a JSON number with '.', 'e' or 'E'
    Pairs,      // a text cell holding a pair list "a,b|c,d", parsed by the row
    Abilities,  // a text cell holding comma-separated ability kinds (possibly empty), parsed by the row
};

struct TableColumn {
    std::string_view name;  // the column's name in the readable source (the row field's name)
    TableColumnKind kind;
    int completionElement = 0;  // element of the completion row (1, 2, ...); 0 when not there

    // 'i' for an int cell, 'f' for the float column, 's' for every other text cell.
    constexpr char TypeLetter() const {
        return kind == TableColumnKind::Int ? 'i' : kind == TableColumnKind::Float ? 'f' : 's';
    }
};

struct TableLayout {
    std::string_view name;  // the block name (exact comparison) and the source file's stem
    std::span<const TableColumn> columns;
    std::string_view completionFile;    // resource path of the completion file, or empty
    bool buildsRows = true;             // false: the block is decoded and dropped
    std::span<const int> fieldOrder{};  // constructor order as column indices; empty for column order

    // Whether column `column` is an int cell; false outside the list.
    constexpr bool IsInt(int column) const {
        return column >= 0 && static_cast<std::size_t>(column) < columns.size() &&
               columns[static_cast<std::size_t>(column)].kind == TableColumnKind::Int;
    }

    // The leading columns the row builder takes from the table file (0 when no rows are built).
    constexpr int ReadColumns() const {
        if (!buildsRows) {
            return 0;
        }
        int read = 0;
        while (static_cast<std::size_t>(read) < columns.size() &&
               columns[static_cast<std::size_t>(read)].completionElement == 0) {
            ++read;
        }
        return read;
    }

    // The column of constructor argument `field`.
    constexpr int FieldColumn(std::size_t field) const {
        return fieldOrder.empty() ? static_cast<int>(field) : fieldOrder[field];
    }

    // What the compiler and the builders rely on: completion columns only with a completion file,
    // numbered 1 to n once each, and all of them after the columns read from the table file; the
    // float column only in the completion file; a field order that takes every column once.
    constexpr bool IsWellFormed() const {
        const auto count = columns.size();
        std::size_t completionColumns = 0;
        for (std::size_t c = 0; c < count; ++c) {
            const TableColumn& column = columns[c];
            if (column.completionElement == 0) {
                if (c >= static_cast<std::size_t>(ReadColumns()) && buildsRows) {
                    return false;
                }
                if (column.kind == TableColumnKind::Float) {
                    return false;
                }
                continue;
            }
            ++completionColumns;
            if (completionFile.empty() || column.completionElement < 0) {
                return false;
            }
            for (std::size_t other = c + 1; other < count; ++other) {
                if (columns[other].completionElement == column.completionElement) {
                    return false;
                }
            }
        }
        for (const TableColumn& column : columns) {
            if (static_cast<std::size_t>(column.completionElement) > completionColumns) {
                return false;
            }
        }
        if (!completionFile.empty() && completionColumns == 0) {
            return false;
        }
        if (!fieldOrder.empty()) {
            if (fieldOrder.size() != count) {
                return false;
            }
            for (std::size_t c = 0; c < count; ++c) {
                std::size_t uses = 0;
                for (int field : fieldOrder) {
                    uses += field == static_cast<int>(c) ? 1 : 0;
                }
                if (uses != 1) {
                    return false;
                }
            }
        }
        return true;
    }
};

namespace table_columns {

using K = TableColumnKind;

inline constexpr TableColumn kItem[] = {{"Id", K::Int},       {"Type", K::Int}, {"Value", K::Int},
                                        {"Up_limit", K::Int}, {"Rare", K::Int}, {"Money_id", K::Int},
                                        {"Money", K::Int}};
inline constexpr TableColumn kAbility[] = {{"Id", K::Int},
                                           {"Name", K::Text},
                                           {"Init_value", K::Int},
                                           {"Max_levelup", K::Int},
                                           {"Add_value", K::Int}};
inline constexpr TableColumn kConvert[] = {{"Resource", K::Int}, {"Coin", K::Int}};
inline constexpr TableColumn kMap[] = {{"Id", K::Int},          {"X", K::Int},
                                       {"Y", K::Int},           {"X_zone", K::Int},
                                       {"Y_zone", K::Int},      {"Resource_point", K::Int},
                                       {"Reborn_point", K::Int}};
inline constexpr TableColumn kWeapon[] = {{"Id", K::Int},
                                          {"Hurt", K::Int},
                                          {"Debuffid", K::Int},
                                          {"Distance", K::Int},
                                          {"Range", K::Int},
                                          {"Trajectory", K::Int, 1},
                                          {"Explosiontype", K::Int, 2},
                                          {"Explosionvalue", K::Float, 3},
                                          {"Bullet", K::Text, 4},
                                          {"Texture", K::Text, 5},
                                          {"Effect", K::Text, 6},
                                          {"Cn_des", K::Text, 7},
                                          {"En_des", K::Text, 8}};
inline constexpr TableColumn kLevel[] = {
    {"Level", K::Int}, {"Exp", K::Int}, {"Speed", K::Int}, {"Size", K::Int}};
inline constexpr TableColumn kShop[] = {{"Item_id", K::Int}, {"Money_id", K::Int}, {"Money", K::Int}};
inline constexpr TableColumn kBuff[] = {{"Id", K::Int},         {"Name", K::Text},     {"Positive", K::Int},
                                        {"Property", K::Pairs}, {"Infection", K::Int}, {"Time", K::Int},
                                        {"Effect", K::Text}};
inline constexpr TableColumn kConst[] = {{"Current_review_version", K::Pairs},
                                         {"Max_num", K::Int},
                                         {"Hurt_offset", K::Int},
                                         {"Exp_per_level", K::Int}};
inline constexpr TableColumn kPay[] = {
    {"Id", K::Int},       {"Type", K::Int},        {"Num", K::Int},
    {"Packid", K::Int},   {"Money", K::Int},       {"Platform", K::Int},
    {"Storeid", K::Text}, {"Texture", K::Text, 1}, {"Descript", K::Text, 2}};
inline constexpr TableColumn kCoin[] = {
    {"Id", K::Int},      {"Type", K::Int},     {"Num", K::Int},         {"Present", K::Int},
    {"Diamond", K::Int}, {"Platform", K::Int}, {"Texture", K::Text, 1}, {"Descript", K::Text, 2}};
inline constexpr TableColumn kEvent[] = {{"Event_type", K::Int},
                                         {"Sub_event_type", K::Int},
                                         {"Target_type", K::Int},
                                         {"Count", K::Int},
                                         {"Pack_id", K::Int}};
inline constexpr TableColumn kSkin[] = {
    {"Id", K::Int},       {"Type", K::Int},        {"Ability", K::Abilities}, {"Star", K::Int, 2},
    {"Name", K::Text, 1}, {"Deathid", K::Text, 3}, {"Skinname", K::Text, 4},  {"Describe", K::Text, 5}};
// SkinData(id, type, name, star, ability, deathid, skinname, describe)
inline constexpr int kSkinFieldOrder[] = {0, 1, 4, 3, 2, 5, 6, 7};
inline constexpr TableColumn kPack[] = {{"Id", K::Int}, {"Item", K::Pairs}};
inline constexpr TableColumn kRank[] = {{"Rank", K::Int},
                                        {"Levelup_stars", K::Int},
                                        {"Increased_ranking", K::Int},
                                        {"Decreased_ranking", K::Int},
                                        {"Diamond", K::Int}};
inline constexpr TableColumn kSkill[] = {{"Id", K::Int},     {"Name", K::Text},  {"Selfeffect", K::Int},
                                         {"Buffid", K::Int}, {"Trapid", K::Int}, {"Trapnum", K::Int},
                                         {"Range", K::Int},  {"Bomb", K::Int},   {"Effect", K::Text}};
inline constexpr TableColumn kString[] = {
    {"Id", K::Int}, {"Chinese", K::Text}, {"English", K::Text}, {"Texture", K::Text}};
inline constexpr TableColumn kTrap[] = {{"Id", K::Int},     {"Name", K::Text}, {"Damage", K::Int},
                                        {"Buffid", K::Int}, {"Time", K::Int},  {"Once", K::Int},
                                        {"Effect", K::Text}};
inline constexpr TableColumn kIncrement[] = {
    {"Type", K::Int}, {"Num", K::Int}, {"Money_id", K::Int}, {"Money", K::Int}};
inline constexpr TableColumn kDebris[] = {{"Id", K::Int}, {"Item_id", K::Int}, {"Texture", K::Text, 1}};
inline constexpr TableColumn kPackShop[] = {
    {"Packid", K::Int}, {"Money_id", K::Int}, {"Money", K::Int}, {"Descript", K::Text, 1}};
inline constexpr TableColumn kPiece[] = {
    {"Id", K::Int}, {"Exchange_item", K::Int}, {"Money_id", K::Int}, {"Money", K::Int}};

}  // namespace table_columns

// The 21 tables the table file may carry, one per row class.
inline constexpr TableLayout kItemTable{"item", table_columns::kItem, ""};
inline constexpr TableLayout kAbilityTable{"ability", table_columns::kAbility, ""};
inline constexpr TableLayout kConvertTable{"convert", table_columns::kConvert, ""};
inline constexpr TableLayout kMapTable{"map", table_columns::kMap, ""};
inline constexpr TableLayout kWeaponTable{"weapon", table_columns::kWeapon, "Json/weapon.json"};
inline constexpr TableLayout kLevelTable{"level", table_columns::kLevel, ""};
inline constexpr TableLayout kShopTable{"shop", table_columns::kShop, ""};
inline constexpr TableLayout kBuffTable{"buff", table_columns::kBuff, ""};
inline constexpr TableLayout kConstTable{"const", table_columns::kConst, "", false};
inline constexpr TableLayout kPayTable{"pay", table_columns::kPay, "Json/pay.json"};
inline constexpr TableLayout kCoinTable{"coin", table_columns::kCoin, "Json/coin.json"};
inline constexpr TableLayout kEventTable{"event", table_columns::kEvent, ""};
inline constexpr TableLayout kSkinTable{"skin", table_columns::kSkin, "Json/skin.json", true,
                                        table_columns::kSkinFieldOrder};
inline constexpr TableLayout kPackTable{"pack", table_columns::kPack, ""};
inline constexpr TableLayout kRankTable{"rank", table_columns::kRank, ""};
inline constexpr TableLayout kSkillTable{"skill", table_columns::kSkill, ""};
inline constexpr TableLayout kStringTable{"string", table_columns::kString, ""};
inline constexpr TableLayout kTrapTable{"trap", table_columns::kTrap, ""};
inline constexpr TableLayout kIncrementTable{"increment", table_columns::kIncrement, ""};
inline constexpr TableLayout kDebrisTable{"debris", table_columns::kDebris, "Json/debris.json"};
inline constexpr TableLayout kPackShopTable{"packshop", table_columns::kPackShop, "Json/packshop.json"};

// The columns of PieceData, which has a column type list but no table: no block becomes its rows,
// so it is not among TableLayouts().
inline constexpr TableLayout kPieceLayout{"", table_columns::kPiece, "", false};

// Every table, in the order the table file carries them.
inline constexpr std::array<const TableLayout*, 21> kTableLayouts{
    &kItemTable,      &kAbilityTable, &kConvertTable, &kMapTable,   &kWeaponTable, &kLevelTable,
    &kShopTable,      &kBuffTable,    &kConstTable,   &kPayTable,   &kCoinTable,   &kEventTable,
    &kSkinTable,      &kPackTable,    &kRankTable,    &kSkillTable, &kStringTable, &kTrapTable,
    &kIncrementTable, &kDebrisTable,  &kPackShopTable};

constexpr bool AllTableLayoutsWellFormed() {
    for (const TableLayout* layout : kTableLayouts) {
        if (!layout->IsWellFormed()) {
            return false;
        }
    }
    return kPieceLayout.IsWellFormed();
}
static_assert(AllTableLayoutsWellFormed());

// The layout of table `name` (exact comparison), or nullptr when the name is not accepted.
constexpr const TableLayout* FindTableLayout(std::string_view name) {
    for (const TableLayout* layout : kTableLayouts) {
        if (layout->name == name) {
            return layout;
        }
    }
    return nullptr;
}
