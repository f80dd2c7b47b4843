// The lookups: linear scans in file order, first match wins.
#include "data/GameConfigManager.h"

namespace {

// Returns a bare pointer to a row that the list owns, or null when nothing matches; it is valid
// only while something still holds that row.
template <class Row, class Pred>
const Row* FirstOf(const RowList<Row>& list, Pred matches) {
    for (const auto& row : list) {
        if (matches(*row)) {
            return row.get();
        }
    }
    return nullptr;
}

// Copies the shared pointers, not the rows, so the result keeps its rows alive by itself and stays
// in file order.
template <class Row, class Pred>
RowList<Row> AllOf(const RowList<Row>& list, Pred matches) {
    RowList<Row> result;
    for (const auto& row : list) {
        if (matches(*row)) {
            result.push_back(row);
        }
    }
    return result;
}

}  // namespace

const ItemData* GameConfigManager::GetItemDataByID(std::int32_t id) const {
    return FirstOf(m_ItemDataList, [id](const ItemData& row) { return row.Id() == id; });
}

const AbilityData* GameConfigManager::GetAbilityDataByID(std::int32_t id) const {
    return FirstOf(m_AbilityDataList, [id](const AbilityData& row) { return row.Id() == id; });
}

// Compares the row's Id, despite the "ByType" in the name.
const WeaponData* GameConfigManager::GetWeaponDataByType(std::int32_t id) const {
    return FirstOf(m_WeaponDataList, [id](const WeaponData& row) { return row.Id() == id; });
}

const LevelData* GameConfigManager::GetLevelDataByLevel(std::int32_t level) const {
    return FirstOf(m_LevelDataList, [level](const LevelData& row) { return row.Level() == level; });
}

const ShopData* GameConfigManager::GetShopDataByItemID(std::int32_t id) const {
    return FirstOf(m_ShopDataList, [id](const ShopData& row) { return row.Item_id() == id; });
}

const SkinData* GameConfigManager::GetSkinDataByID(std::int32_t id) const {
    return FirstOf(m_SkinDataList, [id](const SkinData& row) { return row.Id() == id; });
}

const PayData* GameConfigManager::GetPayDataByID(std::int32_t id) const {
    return FirstOf(m_PayDataList, [id](const PayData& row) { return row.Id() == id; });
}

const PayData* GameConfigManager::GetPayDataByStoreID(std::string_view strStoreID) const {
    // Capturing the view copies no characters, which is enough because the scan ends before this
    // method returns.
    return FirstOf(m_PayDataList, [strStoreID](const PayData& row) { return row.Storeid() == strStoreID; });
}

const CoinData* GameConfigManager::GetCoinDataByID(std::int32_t id) const {
    return FirstOf(m_CoinDataList, [id](const CoinData& row) { return row.Id() == id; });
}

// Several rows can share a kind, such as one per sign-in day; this gives just the first of them.
const EventData* GameConfigManager::GetEventDataByType(std::int32_t type) const {
    return FirstOf(m_EventDataList, [type](const EventData& row) { return row.Event_type() == type; });
}

const EventData* GameConfigManager::GetEventDataBySignType(std::int32_t type, bool bTotal) const {
    // Sub_event_type numbers count within a kind, so both columns must match: type 3 finds day 3
    // of the daily sign-in (kind 1) or, with bTotal, of the cumulative one (kind 2).
    const std::int32_t eventType = bTotal ? 2 : 1;
    return FirstOf(m_EventDataList, [=](const EventData& row) {
        return row.Sub_event_type() == type && row.Event_type() == eventType;
    });
}

const EventData* GameConfigManager::GetEventDataByTaskType(std::int32_t type, bool bTotal) const {
    // The same pairing for kinds 3 and 4: bTotal selects the activity gifts instead of the daily
    // tasks.
    const std::int32_t eventType = bTotal ? 4 : 3;
    return FirstOf(m_EventDataList, [=](const EventData& row) {
        return row.Sub_event_type() == type && row.Event_type() == eventType;
    });
}

const EventData* GameConfigManager::GetEventDataByTask(std::int64_t type) const {
    return FirstOf(m_EventDataList, [type](const EventData& row) {
        // The column is widened to 64 bits; narrowing the argument instead would let 4294967297
        // match a target of 1.
        return static_cast<std::int64_t>(row.Target_type()) == type;
    });
}

const PackData* GameConfigManager::GetPackDataByID(std::int32_t id) const {
    return FirstOf(m_PackDataList, [id](const PackData& row) { return row.Id() == id; });
}

const RData* GameConfigManager::GetRankDataByRank(std::int32_t rank) const {
    return FirstOf(m_RankDataList, [rank](const RData& row) { return row.Rank() == rank; });
}

const SData* GameConfigManager::GetSkillDataByID(std::int32_t id) const {
    return FirstOf(m_SkillDataList, [id](const SData& row) { return row.Id() == id; });
}

const TrapData* GameConfigManager::GetTrapDataByID(std::int32_t id) const {
    return FirstOf(m_TrapDataList, [id](const TrapData& row) { return row.Id() == id; });
}

const BuffData* GameConfigManager::GetBuffDataByID(std::int32_t id) const {
    return FirstOf(m_BuffDataList, [id](const BuffData& row) { return row.Id() == id; });
}

const IncrementData* GameConfigManager::GetIncrementDataByType(std::int32_t num, bool isPraise) const {
    // Num must match exactly, so a number between two rows gives null, not the nearest row.
    const std::int32_t type = isPraise ? 1 : 2;
    return FirstOf(m_IncrementDataList,
                   [=](const IncrementData& row) { return row.Num() == num && row.Type() == type; });
}

const DebrisData* GameConfigManager::GetDebrisDataByID(std::int32_t id) const {
    return FirstOf(m_DebrisDataList, [id](const DebrisData& row) { return row.Id() == id; });
}

const PackShopData* GameConfigManager::GetPackShopDataByID(std::int32_t id) const {
    return FirstOf(m_PackShopDataList, [id](const PackShopData& row) { return row.Packid() == id; });
}

const MapData* GameConfigManager::GetMapDataByID(std::int32_t id) const {
    return FirstOf(m_MapDataList, [id](const MapData& row) { return row.Id() == id; });
}

const ConvertData* GameConfigManager::GetConvertDataByResource(std::int32_t res) const {
    return FirstOf(m_ConvertDataList, [res](const ConvertData& row) { return row.Resource() == res; });
}

const StringData* GameConfigManager::GetStringDataByID(std::int32_t id) const {
    return FirstOf(m_StringDataList, [id](const StringData& row) { return row.Id() == id; });
}

ItemType GameConfigManager::getItemTypeByID(std::int32_t id) const {
    const ItemData* item = GetItemDataByID(id);
    // An unknown id gives type 0, the same answer as a row whose type is 0; GetQualityByID does
    // likewise for rarity.
    return static_cast<ItemType>(item ? item->Type() : 0);
}

std::int32_t GameConfigManager::GetQualityByID(std::int32_t id) const {
    const ItemData* item = GetItemDataByID(id);
    return item ? item->Rare() : 0;
}

RowList<PayData> GameConfigManager::GetPayData() const {
    // Rows filtered out here can still be found by GetPayDataByID and GetPayDataByStoreID.
    return AllOf(m_PayDataList, [](const PayData& row) { return row.Platform() == 1 && row.Type() == 1; });
}

RowList<CoinData> GameConfigManager::GetCoinData() const {
    return AllOf(m_CoinDataList, [](const CoinData& row) { return row.Platform() == 1; });
}

std::int32_t GameConfigManager::GetExpByLevel(std::int32_t level) const {
    // Level 0 needs its own answer: the loop skips such rows, so it would never reach its break
    // and would sum the whole table.
    if (level == 0) {
        return 0;
    }
    std::uint32_t sum = 0;  // wraps like the 32-bit sum of the original
    for (const auto& row : m_LevelDataList) {
        if (row->Level() == 0) {
            continue;
        }
        sum += static_cast<std::uint32_t>(row->Exp());
        // The level's own Exp is included: with 10, 20 and 30 for levels 1 to 3, level 2 gives 30.
        // A level that is not listed gives the sum of all rows above level 0 in a table without
        // negative levels.
        if (row->Level() == level) {
            break;
        }
    }
    return static_cast<std::int32_t>(sum);
}

std::int32_t GameConfigManager::GetGoldByExp(std::int32_t exp) const {
    // The first row strictly below exp wins, not the closest one. With rows (100, 5) and then (50,
    // 2), 101 gives 5 and 100 gives 2; in the opposite order both would give 2, so the larger
    // Resource has to come first.
    const ConvertData* row =
        FirstOf(m_ConvertDataList, [exp](const ConvertData& r) { return r.Resource() < exp; });
    return row ? row->Coin() : 0;
}

std::int32_t GameConfigManager::GetLevelTimesByExp(std::int32_t totalExp) const {
    // Without this return, leading rows with an Exp of 0 would be counted.
    if (totalExp == 0) {
        return 0;
    }
    std::int32_t count = 0;
    // 64 bits wide, so large Exp values do not wrap as they do in GetExpByLevel.
    std::int64_t sum = 0;
    for (const auto& row : m_LevelDataList) {
        // A level 20 row adds neither Exp nor a count, but rows after it are still read. A level 0
        // row does count here, unlike in GetExpByLevel.
        if (row->Level() == 20) {
            continue;
        }
        if (count >= 20) {
            break;
        }
        sum += row->Exp();
        // Reaching a threshold exactly counts: with Exp 10, 20 and 30, a totalExp of 30 passes the
        // sums 10 and 30, stops at 60 and gives 2. A negative totalExp gives 0 when the first Exp
        // is not negative.
        if (sum > totalExp) {
            break;
        }
        ++count;
    }
    return count;
}
