/*
 * Holds the constant layouts of the 21 design tables and finds them by name. Each table has an
 * array of columns in the order its cells take in the table file, and kLayouts ties that array to
 * the table's name and its completion file. TableLayouts hands out the whole list in table-file
 * order, while FindTableLayout returns a pointer into the same list. All of it is constexpr data
 * with static storage, so the spans and pointers handed out stay valid for the whole run.
 */
#include "TableLayouts.h"

#include <array>

namespace tablec {
namespace {

using K = ColumnKind;

// A column without a third value keeps completionElement 0 and so stays out of the completion
// rows. Column order matters: a table-file block carries counts and cells but no column names, so
// a reader cannot notice two swapped columns of the same cell type.
constexpr ColumnLayout kItem[] = {{"Id", K::Int},       {"Type", K::Int}, {"Value", K::Int},
                                  {"Up_limit", K::Int}, {"Rare", K::Int}, {"Money_id", K::Int},
                                  {"Money", K::Int}};
constexpr ColumnLayout kAbility[] = {{"Id", K::Int},
                                     {"Name", K::Text},
                                     {"Init_value", K::Int},
                                     {"Max_levelup", K::Int},
                                     {"Add_value", K::Int}};
constexpr ColumnLayout kConvert[] = {{"Resource", K::Int}, {"Coin", K::Int}};
constexpr ColumnLayout kMap[] = {{"Id", K::Int},          {"X", K::Int},      {"Y", K::Int},
                                 {"X_zone", K::Int},      {"Y_zone", K::Int}, {"Resource_point", K::Int},
                                 {"Reborn_point", K::Int}};
// The third value is the position in the completion row, where element 0 is the row's first
// column. A weapon row there is Id, Trajectory, Explosiontype, Explosionvalue, Bullet, Texture,
// Effect, Cn_des, En_des: nine elements, with Hurt to Range left out.
constexpr ColumnLayout kWeapon[] = {{"Id", K::Int},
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
constexpr ColumnLayout kLevel[] = {{"Level", K::Int}, {"Exp", K::Int}, {"Speed", K::Int}, {"Size", K::Int}};
constexpr ColumnLayout kShop[] = {{"Item_id", K::Int}, {"Money_id", K::Int}, {"Money", K::Int}};
// Property holds a pair list such as "1,100|730,2", which is stored as one text cell and not as
// separate int cells.
constexpr ColumnLayout kBuff[] = {{"Id", K::Int},         {"Name", K::Text},     {"Positive", K::Int},
                                  {"Property", K::Pairs}, {"Infection", K::Int}, {"Time", K::Int},
                                  {"Effect", K::Text}};
// The one layout here whose first column is not an int.
constexpr ColumnLayout kConst[] = {{"Current_review_version", K::Pairs},
                                   {"Max_num", K::Int},
                                   {"Hurt_offset", K::Int},
                                   {"Exp_per_level", K::Int}};
constexpr ColumnLayout kPay[] = {{"Id", K::Int},       {"Type", K::Int},        {"Num", K::Int},
                                 {"Packid", K::Int},   {"Money", K::Int},       {"Platform", K::Int},
                                 {"Storeid", K::Text}, {"Texture", K::Text, 1}, {"Descript", K::Text, 2}};
constexpr ColumnLayout kCoin[] = {{"Id", K::Int},          {"Type", K::Int},        {"Num", K::Int},
                                  {"Present", K::Int},     {"Diamond", K::Int},     {"Platform", K::Int},
                                  {"Texture", K::Text, 1}, {"Descript", K::Text, 2}};
constexpr ColumnLayout kEvent[] = {{"Event_type", K::Int},
                                   {"Sub_event_type", K::Int},
                                   {"Target_type", K::Int},
                                   {"Count", K::Int},
                                   {"Pack_id", K::Int}};
// The completion order differs from the column order: Name is element 1 although it comes after
// Star, which is element 2. The completion row is therefore Id, Name, Star, Deathid, Skinname,
// Describe.
constexpr ColumnLayout kSkin[] = {
    {"Id", K::Int},       {"Type", K::Int},        {"Ability", K::Abilities}, {"Star", K::Int, 2},
    {"Name", K::Text, 1}, {"Deathid", K::Text, 3}, {"Skinname", K::Text, 4},  {"Describe", K::Text, 5}};
constexpr ColumnLayout kPack[] = {{"Id", K::Int}, {"Item", K::Pairs}};
constexpr ColumnLayout kRank[] = {{"Rank", K::Int},
                                  {"Levelup_stars", K::Int},
                                  {"Increased_ranking", K::Int},
                                  {"Decreased_ranking", K::Int},
                                  {"Diamond", K::Int}};
constexpr ColumnLayout kSkill[] = {{"Id", K::Int},     {"Name", K::Text},  {"Selfeffect", K::Int},
                                   {"Buffid", K::Int}, {"Trapid", K::Int}, {"Trapnum", K::Int},
                                   {"Range", K::Int},  {"Bomb", K::Int},   {"Effect", K::Text}};
// Texture has no element number here, unlike the Texture columns of pay, coin and debris, because
// this table has no completion columns.
constexpr ColumnLayout kString[] = {
    {"Id", K::Int}, {"Chinese", K::Text}, {"English", K::Text}, {"Texture", K::Text}};
constexpr ColumnLayout kTrap[] = {{"Id", K::Int},   {"Name", K::Text}, {"Damage", K::Int}, {"Buffid", K::Int},
                                  {"Time", K::Int}, {"Once", K::Int},  {"Effect", K::Text}};
constexpr ColumnLayout kIncrement[] = {
    {"Type", K::Int}, {"Num", K::Int}, {"Money_id", K::Int}, {"Money", K::Int}};
constexpr ColumnLayout kDebris[] = {{"Id", K::Int}, {"Item_id", K::Int}, {"Texture", K::Text, 1}};
constexpr ColumnLayout kPackShop[] = {
    {"Packid", K::Int}, {"Money_id", K::Int}, {"Money", K::Int}, {"Descript", K::Text, 1}};

// The order of the entries is the order of the blocks in the table file. Each span takes its
// length from its column array, so adding a column needs no change here. Adding a table means
// raising the 21 as well: more entries than that do not compile, and fewer would leave layouts at
// the end with no name and no columns.
constexpr std::array<TableLayout, 21> kLayouts{{
    {"item", kItem, ""},
    {"ability", kAbility, ""},
    {"convert", kConvert, ""},
    {"map", kMap, ""},
    {"weapon", kWeapon, "weapon.json"},
    {"level", kLevel, ""},
    {"shop", kShop, ""},
    {"buff", kBuff, ""},
    {"const", kConst, ""},
    {"pay", kPay, "pay.json"},
    {"coin", kCoin, "coin.json"},
    {"event", kEvent, ""},
    {"skin", kSkin, "skin.json"},
    {"pack", kPack, ""},
    {"rank", kRank, ""},
    {"skill", kSkill, ""},
    {"string", kString, ""},
    {"trap", kTrap, ""},
    {"increment", kIncrement, ""},
    {"debris", kDebris, "debris.json"},
    {"packshop", kPackShop, "packshop.json"},
}};

}  // namespace

std::span<const TableLayout> TableLayouts() {
    return kLayouts;
}

// Linear search with an exact, case-sensitive match, so "Weapon" does not find "weapon". The
// pointer refers to the static list and must not be freed.
const TableLayout* FindTableLayout(std::string_view name) {
    for (const TableLayout& layout : kLayouts) {
        if (layout.name == name) {
            return &layout;
        }
    }
    return nullptr;
}

}  // namespace tablec
