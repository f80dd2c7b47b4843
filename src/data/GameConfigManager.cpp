/*
 * Routes each decoded table grid by its name to the row builder that appends to that table's list,
 * and fetches the JSON completion files. A task from DecodeData or DecodeInto is tied to the
 * holder it fills, and AddData is where a grid enters that holder. Questions about table names and
 * int columns are answered from the table layouts alone, so they work before anything is decoded.
 * The constructor sets the text loader, so LoadJson can be used at once; SetTextLoader affects
 * only requests made after it.
 */
#include "data/GameConfigManager.h"

#include <array>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

#include "data/CompletionJson.h"
#include "data/TableDecoder.h"
#include "data/TableLayouts.h"
#include "data/TableTextLoader.h"

GameConfigManager& GameConfigManager::GetInstance() {
    // Held through a pointer that is never deleted, so no destructor runs at exit and row pointers
    // stay usable even in other objects' static destructors.
    static GameConfigManager* instance = new GameConfigManager();  // lives for the run
    return *instance;
}

GameConfigManager::GameConfigManager() {
    Init();
}

void GameConfigManager::Init() {
    // The lists start empty; the decoder only ever appends to them.
    m_TextLoader = DefaultTableTextLoader();
}

TableDecodeTask GameConfigManager::DecodeData(std::vector<std::uint8_t> cfgData, std::function<void()> action,
                                              std::function<void(float)> progress) {
    // GetInstance creates the holder here if this is its first use.
    return GetInstance().DecodeInto(std::move(cfgData), std::move(action), std::move(progress));
}

TableDecodeTask GameConfigManager::DecodeInto(std::vector<std::uint8_t> cfgData, std::function<void()> action,
                                              std::function<void(float)> progress) {
    return TableDecodeTask(*this, std::move(cfgData), std::move(action), std::move(progress));
}

bool GameConfigManager::IsTableExits(std::string_view name) {
    return FindTableLayout(name) != nullptr;
}

bool GameConfigManager::IsInt(std::string_view name, int column) {
    const TableLayout* layout = FindTableLayout(name);
    // The null test must come first: an unaccepted name has no layout to ask.
    return layout != nullptr && layout->IsInt(column);
}

void GameConfigManager::AddData(const std::string& name, std::shared_ptr<const TableGrid> grid,
                                std::int32_t rowCount) {
    using Builder = void (GameConfigManager::*)(const Grid&, std::int32_t);
    struct Entry {
        std::string_view name;
        Builder builder;
    };
    // Keep the array size equal to the number of rows. A larger size would leave entries with an
    // empty name and a null builder, which an empty `name` would match in the loop below.
    static constexpr std::array<Entry, 20> kBuilders{{
        {kItemTable.name, &GameConfigManager::AddItemData},
        {kAbilityTable.name, &GameConfigManager::AddAbilityData},
        {kConvertTable.name, &GameConfigManager::AddConVertData},
        {kMapTable.name, &GameConfigManager::AddMapData},
        {kWeaponTable.name, &GameConfigManager::AddWeaponData},
        {kLevelTable.name, &GameConfigManager::AddLevelData},
        {kShopTable.name, &GameConfigManager::AddShopData},
        {kBuffTable.name, &GameConfigManager::AddBuffData},
        {kPayTable.name, &GameConfigManager::AddPayData},
        {kCoinTable.name, &GameConfigManager::AddCoinData},
        {kSkinTable.name, &GameConfigManager::AddSkinData},
        {kEventTable.name, &GameConfigManager::AddEventData},
        {kPackTable.name, &GameConfigManager::AddPackData},
        {kRankTable.name, &GameConfigManager::AddRankData},
        {kSkillTable.name, &GameConfigManager::AddSkillData},
        {kStringTable.name, &GameConfigManager::AddStringData},
        {kTrapTable.name, &GameConfigManager::AddTrapData},
        {kIncrementTable.name, &GameConfigManager::AddIncrementData},
        {kDebrisTable.name, &GameConfigManager::AddDebrisData},
        {kPackShopTable.name, &GameConfigManager::AddPackShopData},
    }};
    if (!grid) {
        return;
    }
    // The builders read their leading columns unchecked; a grid narrower than that adds nothing.
    const TableLayout* layout = FindTableLayout(name);
    // A name without a layout skips this test and then matches no entry below, so it ends without
    // a log line. If a layout reads 7 columns, a grid of 6 is refused whole and one of 8 passes.
    if (layout != nullptr && grid->Columns() < layout->ReadColumns()) {
        engine::Log::Error(fmt::format("table \"{}\": a grid of {} columns, its rows need {}; no rows added",
                                       name, grid->Columns(), layout->ReadColumns()));
        return;
    }
    for (const Entry& entry : kBuilders) {
        if (entry.name == name) {
            (this->*entry.builder)(grid, rowCount);
            return;
        }
    }
}

void GameConfigManager::LoadJson(const std::string& path,
                                 std::function<void(const nlohmann::json* root)> callback) {
    // The answer may come in a later frame, so the lambda owns its copy of the path and the
    // callback, and it does not capture `this`.
    m_TextLoader(path, [path, callback = std::move(callback)](std::optional<std::string> text) {
        if (!text) {
            callback(nullptr);
            return;
        }
        const std::optional<nlohmann::json> root = ParseCompletionJson(*text);
        if (!root) {
            engine::Log::Error(fmt::format("{}: not valid JSON; its table stays empty", path));
            callback(nullptr);
            return;
        }
        // The pointer refers to the local `root`, which is gone once this lambda returns; the
        // callback must copy whatever it wants to keep.
        callback(&*root);
    });
}

void GameConfigManager::SetTextLoader(TextLoader loader) {
    m_TextLoader = loader ? std::move(loader) : DefaultTableTextLoader();
}

std::int16_t GameConfigManager::BytesToInt16(std::span<const std::uint8_t> b) {
    std::array<std::uint8_t, 2> padded{};
    // Copying at most 2 bytes keeps longer input inside the buffer. Missing bytes stay zero at the
    // low end: the single byte 0x12 reads as 0x1200, which is 4608.
    std::copy_n(b.begin(), std::min<std::size_t>(b.size(), 2), padded.begin());
    return ReadBigInt16(padded.data());
}

std::int32_t GameConfigManager::BytesToInt32(std::span<const std::uint8_t> b) {
    std::array<std::uint8_t, 4> padded{};
    // Same padding with 4 bytes: 0x01 0x02 reads as 0x01020000, which is 16908288.
    std::copy_n(b.begin(), std::min<std::size_t>(b.size(), 4), padded.begin());
    return ReadBigInt32(padded.data());
}

std::string GameConfigManager::BytesToStr(std::span<const std::uint8_t> b) {
    return DecodeUtf8(b);
}
