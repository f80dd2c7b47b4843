/*
 * Holds the fixed catalogue of table names the table file may carry and answers lookups over it.
 * Each entry ties a block name to the column types of its row class, the number of leading columns
 * read and an optional completion file. One function exposes the whole catalogue, the other scans
 * it for an exact name. Both hand out views of the same static array, so nothing is copied or
 * freed.
 */
#include "data/TableSchema.h"

#include <array>

#include "data/AbilityData.h"
#include "data/BuffData.h"
#include "data/CoinData.h"
#include "data/ConstData.h"
#include "data/ConvertData.h"
#include "data/DebrisData.h"
#include "data/EventData.h"
#include "data/IncrementData.h"
#include "data/ItemData.h"
#include "data/LevelData.h"
#include "data/MapData.h"
#include "data/PackData.h"
#include "data/PackShopData.h"
#include "data/PayData.h"
#include "data/RData.h"
#include "data/SData.h"
#include "data/ShopData.h"
#include "data/SkinData.h"
#include "data/StringData.h"
#include "data/TrapData.h"
#include "data/WeaponData.h"

namespace {

// The size must match the entries: too many fail to compile, while too few leave blank schemas
// that an empty name would match.
constexpr std::array<TableSchema, 21> kSchemas{{
    {"item", ItemData::kColumnTypes, 7, ""},
    {"ability", AbilityData::kColumnTypes, 5, ""},
    {"convert", ConvertData::kColumnTypes, 2, ""},
    {"map", MapData::kColumnTypes, 7, ""},
    {"weapon", WeaponData::kColumnTypes, 5, "Json/weapon.json"},
    {"level", LevelData::kColumnTypes, 4, ""},
    {"shop", ShopData::kColumnTypes, 3, ""},
    {"buff", BuffData::kColumnTypes, 7, ""},
    {"const", ConstData::kColumnTypes, 0, ""},
    {"pay", PayData::kColumnTypes, 7, "Json/pay.json"},
    {"coin", CoinData::kColumnTypes, 6, "Json/coin.json"},
    {"event", EventData::kColumnTypes, 5, ""},
    {"skin", SkinData::kColumnTypes, 3, "Json/skin.json"},
    {"pack", PackData::kColumnTypes, 2, ""},
    {"rank", RData::kColumnTypes, 5, ""},
    {"skill", SData::kColumnTypes, 9, ""},
    {"string", StringData::kColumnTypes, 4, ""},
    {"trap", TrapData::kColumnTypes, 7, ""},
    {"increment", IncrementData::kColumnTypes, 4, ""},
    {"debris", DebrisData::kColumnTypes, 2, "Json/debris.json"},
    {"packshop", PackShopData::kColumnTypes, 3, "Json/packshop.json"},
}};

}  // namespace

std::span<const TableSchema> TableSchemas() {
    // The array has static storage, so the span stays valid for the whole run.
    return kSchemas;
}

const TableSchema* FindTableSchema(std::string_view name) {
    for (const TableSchema& schema : kSchemas) {
        if (schema.name == name) {
            return &schema;
        }
    }
    return nullptr;
}
