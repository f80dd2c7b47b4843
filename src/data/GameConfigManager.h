// GameConfigManager: the one holder of the read-only design tables, filled once at start-up from the
// table file "Json/config.dat.bytes" and its six completion files, and read through the lookups.
//
// Every lookup scans its list in file order and returns the first match: a row pointer (nullptr when
// none), 0, or a list. Rows keep file order and duplicates; nothing is ever removed or replaced, so
// row pointers and the lists' elements stay valid for the lifetime of the manager (the one instance
// lives for the whole run).
//
// Thread: main thread only, no locks. Completion files are answered by the text loader, on the main
// thread, inside the request or in a later frame; a holder must outlive the answers to its requests
// (the one instance lives for the run; a test's own holder must wait for or drop its loader's answers).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/AbilityData.h"
#include "data/BuffData.h"
#include "data/CoinData.h"
#include "data/ConvertData.h"
#include "data/DebrisData.h"
#include "data/EventData.h"
#include "data/IncrementData.h"
#include "data/ItemData.h"
#include "data/ItemType.h"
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
#include "data/TableDecodeTask.h"
#include "data/TableGrid.h"
#include "data/TrapData.h"
#include "data/WeaponData.h"

// A table's rows in file order, each shared for the whole run.
template <class Row>
using RowList = std::vector<std::shared_ptr<const Row>>;

class GameConfigManager {
public:
    // Answers a text request: the asset's text, or std::nullopt when there is no such asset.
    using TextAnswer = std::function<void(std::optional<std::string> text)>;
    // Fetches the text asset at a resource path and answers (inside the call or later, on the main
    // thread). The default goes through the asset loader (LoadManager), auto-release form.
    using TextLoader = std::function<void(const std::string& path, TextAnswer answer)>;

    // The one instance, created on first use with every list empty; lives for the run.
    static GameConfigManager& GetInstance();

    // A separate, empty holder (tests, tools); the client uses GetInstance.
    GameConfigManager();
    GameConfigManager(const GameConfigManager&) = delete;
    GameConfigManager& operator=(const GameConfigManager&) = delete;

    // --- decoding ------------------------------------------------------------------------------

    // Returns, without doing any work, the task that decodes the table file `cfgData` into the one
    // instance, one table per step (see TableDecodeTask). `action` (may be empty) runs when
    // decoding ends; `progress` gets the fraction of bytes consumed after every decoded table.
    static TableDecodeTask DecodeData(std::vector<std::uint8_t> cfgData, std::function<void()> action,
                                      std::function<void(float)> progress);
    // The same into this holder.
    TableDecodeTask DecodeInto(std::vector<std::uint8_t> cfgData, std::function<void()> action,
                               std::function<void(float)> progress);

    // True for the 21 accepted table names (exact comparison).
    static bool IsTableExits(std::string_view name);
    // Whether column `column` of table `name` is an int cell; false for an unaccepted name or a
    // column outside the table's type list.
    static bool IsInt(std::string_view name, int column);

    // Hands a decoded grid of `rowCount` rows to the table's row builder; "const" and unaccepted
    // names do nothing. The six completion tables keep the grid until their file is answered. A grid
    // with fewer columns than the builder reads is logged and adds nothing.
    void AddData(const std::string& name, std::shared_ptr<const TableGrid> grid, std::int32_t rowCount);

    // Fetches the text asset at `path` through the text loader and parses it as JSON. `callback`
    // gets the root value, or nullptr when the asset is missing or is not JSON (logged).
    void LoadJson(const std::string& path, std::function<void(const nlohmann::json* root)> callback);

    // Replaces the text loader of this holder (an empty loader restores the default).
    void SetTextLoader(TextLoader loader);

    // Big-endian int16 and int32 of the first 2 or 4 bytes, and the UTF-8 text of all bytes
    // (invalid sequences become U+FFFD). Shorter inputs read as if padded with zero bytes.
    static std::int16_t BytesToInt16(std::span<const std::uint8_t> b);
    static std::int32_t BytesToInt32(std::span<const std::uint8_t> b);
    static std::string BytesToStr(std::span<const std::uint8_t> b);

    // --- single-row lookups: the first row whose key matches, or nullptr --------------------------

    const ItemData* GetItemDataByID(std::int32_t id) const;
    const AbilityData* GetAbilityDataByID(std::int32_t id) const;
    // The key is the weapon id.
    const WeaponData* GetWeaponDataByType(std::int32_t id) const;
    const LevelData* GetLevelDataByLevel(std::int32_t level) const;
    const ShopData* GetShopDataByItemID(std::int32_t id) const;
    const SkinData* GetSkinDataByID(std::int32_t id) const;
    const PayData* GetPayDataByID(std::int32_t id) const;
    // Exact, case-sensitive comparison of Storeid.
    const PayData* GetPayDataByStoreID(std::string_view strStoreID) const;
    const CoinData* GetCoinDataByID(std::int32_t id) const;
    const EventData* GetEventDataByType(std::int32_t type) const;
    // Sub_event_type == type and Event_type 2 when bTotal, 1 otherwise.
    const EventData* GetEventDataBySignType(std::int32_t type, bool bTotal) const;
    // Sub_event_type == type and Event_type 4 when bTotal, 3 otherwise.
    const EventData* GetEventDataByTaskType(std::int32_t type, bool bTotal) const;
    // Target_type (widened to 64 bits) == type.
    const EventData* GetEventDataByTask(std::int64_t type) const;
    const PackData* GetPackDataByID(std::int32_t id) const;
    const RData* GetRankDataByRank(std::int32_t rank) const;
    const SData* GetSkillDataByID(std::int32_t id) const;
    const TrapData* GetTrapDataByID(std::int32_t id) const;
    const BuffData* GetBuffDataByID(std::int32_t id) const;
    // Num == num and Type 1 when isPraise, 2 otherwise.
    const IncrementData* GetIncrementDataByType(std::int32_t num, bool isPraise) const;
    const DebrisData* GetDebrisDataByID(std::int32_t id) const;
    // Packid == id.
    const PackShopData* GetPackShopDataByID(std::int32_t id) const;
    const MapData* GetMapDataByID(std::int32_t id) const;
    const ConvertData* GetConvertDataByResource(std::int32_t res) const;
    const StringData* GetStringDataByID(std::int32_t id) const;

    // --- field lookups: a field of the first matching item row, or 0 ------------------------------

    ItemType getItemTypeByID(std::int32_t id) const;
    std::int32_t GetQualityByID(std::int32_t id) const;

    // --- lists ----------------------------------------------------------------------------------

    // The tables' own lists (callers only read them).
    const RowList<WeaponData>& GetWeaponData() const { return m_WeaponDataList; }
    const RowList<SkinData>& GetSkinData() const { return m_SkinDataList; }
    const RowList<ShopData>& GetShopData() const { return m_ShopDataList; }
    // New lists on every call: pay rows with Platform 1 and Type 1; coin rows with Platform 1.
    RowList<PayData> GetPayData() const;
    RowList<CoinData> GetCoinData() const;

    // --- computed values ------------------------------------------------------------------------

    // 0 for level 0; otherwise the sum of Exp over the level rows in file order, passing over rows
    // of level 0, up to and including the first row of that level (all of them when none matches).
    std::int32_t GetExpByLevel(std::int32_t level) const;
    // Coin of the first convert row whose Resource is below exp; 0 when none.
    std::int32_t GetGoldByExp(std::int32_t exp) const;
    // How many level steps (at most 20, rows of level 20 passed over) totalExp fills.
    std::int32_t GetLevelTimesByExp(std::int32_t totalExp) const;

    // --- the lists, in declared order (read-only views for tests and tools) ---------------------

    const RowList<ItemData>& ItemDataList() const { return m_ItemDataList; }
    const RowList<MapData>& MapDataList() const { return m_MapDataList; }
    const RowList<AbilityData>& AbilityDataList() const { return m_AbilityDataList; }
    const RowList<ConvertData>& ConvertDataList() const { return m_ConvertDataList; }
    const RowList<LevelData>& LevelDataList() const { return m_LevelDataList; }
    const RowList<BuffData>& BuffDataList() const { return m_BuffDataList; }
    const RowList<PayData>& PayDataList() const { return m_PayDataList; }
    const RowList<CoinData>& CoinDataList() const { return m_CoinDataList; }
    const RowList<EventData>& EventDataList() const { return m_EventDataList; }
    const RowList<PackData>& PackDataList() const { return m_PackDataList; }
    const RowList<RData>& RankDataList() const { return m_RankDataList; }
    const RowList<SData>& SkillDataList() const { return m_SkillDataList; }
    const RowList<TrapData>& TrapDataList() const { return m_TrapDataList; }
    const RowList<StringData>& StringDataList() const { return m_StringDataList; }
    const RowList<IncrementData>& IncrementDataList() const { return m_IncrementDataList; }
    const RowList<DebrisData>& DebrisDataList() const { return m_DebrisDataList; }
    const RowList<PackShopData>& PackShopDataList() const { return m_PackShopDataList; }

private:
    using Grid = std::shared_ptr<const TableGrid>;

    void Init();

    // Row builders, called by AddData only.
    void AddItemData(const Grid& grid, std::int32_t rowCount);
    void AddAbilityData(const Grid& grid, std::int32_t rowCount);
    void AddConVertData(const Grid& grid, std::int32_t rowCount);
    void AddMapData(const Grid& grid, std::int32_t rowCount);
    void AddWeaponData(const Grid& grid, std::int32_t rowCount);
    void AddLevelData(const Grid& grid, std::int32_t rowCount);
    void AddShopData(const Grid& grid, std::int32_t rowCount);
    void AddBuffData(const Grid& grid, std::int32_t rowCount);
    void AddPayData(const Grid& grid, std::int32_t rowCount);
    void AddCoinData(const Grid& grid, std::int32_t rowCount);
    void AddSkinData(const Grid& grid, std::int32_t rowCount);
    void AddEventData(const Grid& grid, std::int32_t rowCount);
    void AddPackData(const Grid& grid, std::int32_t rowCount);
    void AddRankData(const Grid& grid, std::int32_t rowCount);
    void AddSkillData(const Grid& grid, std::int32_t rowCount);
    void AddStringData(const Grid& grid, std::int32_t rowCount);
    void AddTrapData(const Grid& grid, std::int32_t rowCount);
    void AddIncrementData(const Grid& grid, std::int32_t rowCount);
    void AddDebrisData(const Grid& grid, std::int32_t rowCount);
    void AddPackShopData(const Grid& grid, std::int32_t rowCount);

    TextLoader m_TextLoader;

    RowList<WeaponData> m_WeaponDataList;
    RowList<ItemData> m_ItemDataList;
    RowList<MapData> m_MapDataList;
    RowList<AbilityData> m_AbilityDataList;
    RowList<ConvertData> m_ConvertDataList;
    RowList<LevelData> m_LevelDataList;
    RowList<ShopData> m_ShopDataList;
    RowList<BuffData> m_BuffDataList;
    RowList<SkinData> m_SkinDataList;
    RowList<PayData> m_PayDataList;
    RowList<CoinData> m_CoinDataList;
    RowList<EventData> m_EventDataList;
    RowList<PackData> m_PackDataList;
    RowList<RData> m_RankDataList;
    RowList<SData> m_SkillDataList;
    RowList<TrapData> m_TrapDataList;
    RowList<StringData> m_StringDataList;
    RowList<IncrementData> m_IncrementDataList;
    RowList<DebrisData> m_DebrisDataList;
    RowList<PackShopData> m_PackShopDataList;
};
