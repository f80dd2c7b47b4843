// The row builders: decoded grids (and completion files) to typed rows, appended in file order.
// Every builder makes its rows by the table's layout (data/TableLayouts.h): one constructor argument
// per column, from the grid for a table-file column and from the completion row otherwise.
#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

#include "data/CompletionRow.h"
#include "data/GameConfigManager.h"
#include "data/TableLayouts.h"

namespace {

using Grid = std::shared_ptr<const TableGrid>;

// A rowCount of 50 over a grid of 30 rows gives 30, so no builder reads past the grid.
std::int32_t RowsOf(const Grid& grid, std::int32_t rowCount) {
    return std::min(rowCount, grid->Rows());
}

// The value of constructor argument `Field` of a row of `Layout`: an int32, a text (the pair lists
// and ability texts are parsed by the row) or the completion row's float. `completion` may be null
// only for a layout without completion columns.
template <const TableLayout& Layout, std::size_t Field>
decltype(auto) FieldValue(const TableGrid& grid, std::int32_t r, const CompletionRow* completion) {
    // Field counts constructor arguments and column counts table columns; the layout maps one to
    // the other at compile time.
    constexpr int column = Layout.FieldColumn(Field);
    constexpr TableColumn kColumn = Layout.columns[column];
    // Element 0 marks a column that the table file itself holds, which is why the extra columns of
    // a completion row start at element 1.
    if constexpr (kColumn.completionElement != 0) {
        constexpr auto element = static_cast<std::size_t>(kColumn.completionElement);
        if constexpr (kColumn.kind == TableColumnKind::Int) {
            // A missing or mistyped element throws from these reads, and BuildCompletionRows
            // catches it.
            return completion->Int(element);
        } else if constexpr (kColumn.kind == TableColumnKind::Float) {
            return completion->Float(element);
        } else {
            return completion->Str(element);
        }
    } else {
        static_assert(kColumn.kind != TableColumnKind::Float, "a float column comes from a completion file");
        if constexpr (kColumn.kind == TableColumnKind::Int) {
            return grid.Int(r, column);
        } else {
            return grid.Str(r, column);
        }
    }
}

// Expands the indices 0, 1, 2 and so on into one FieldValue call per column, so a layout of three
// columns calls Row with three arguments. A Row without a constructor for that many arguments does
// not compile.
template <class Row, const TableLayout& Layout>
Row MakeRow(const TableGrid& grid, std::int32_t r, const CompletionRow* completion) {
    return [&]<std::size_t... Field>(std::index_sequence<Field...>) {
        // The evaluation order of these arguments is unspecified, so a row with two bad elements
        // may report either one.
        return Row(FieldValue<Layout, Field>(grid, r, completion)...);
    }
    (std::make_index_sequence<Layout.columns.size()>{});
}

// Appends a row for every grid row.
template <class Row, const TableLayout& Layout>
void BuildRows(RowList<Row>& list, const Grid& grid, std::int32_t rowCount) {
    // Keeps layouts with a completion file out of this path, where FieldValue receives a null
    // completion row.
    static_assert(Layout.completionFile.empty());
    const std::int32_t rows = RowsOf(grid, rowCount);
    for (std::int32_t r = 0; r < rows; ++r) {
        // The row is created const, so holders of the shared pointer cannot call its setters.
        list.push_back(std::make_shared<const Row>(MakeRow<Row, Layout>(*grid, r, nullptr)));
    }
}

// Appends a row for every grid row whose completion row has the right shape; bad or missing
// completion rows are skipped and reported in one line.
template <class Row, const TableLayout& Layout>
void BuildCompletionRows(RowList<Row>& list, const Grid& grid, std::int32_t rowCount,
                         const nlohmann::json* root) {
    constexpr std::string_view path = Layout.completionFile;
    if (root == nullptr) {
        return;  // no completion file: the table stays empty
    }
    if (!root->is_array()) {
        engine::Log::Error(
            fmt::format("{}: the top-level value is not an array; the table stays empty", path));
        return;
    }
    // The grid sets the count, so completion rows beyond it are ignored.
    const std::int32_t rows = RowsOf(grid, rowCount);
    std::int32_t skipped = 0;
    std::string firstProblem;
    for (std::int32_t r = 0; r < rows; ++r) {
        // The try sits inside the loop so that a bad row costs only itself. Later rows then move
        // up: if row 1 of rows 0 to 2 is bad, row 2 lands at list position 1, so a position in the
        // list is not a row number.
        try {
            // Throwing here gives a short file the same count and report as a malformed row, and
            // keeps the index below within the array.
            if (static_cast<std::size_t>(r) >= root->size()) {
                throw CompletionShapeError("the completion row is missing");
            }
            // Grid row r is joined with array element r by position alone; no id is compared. The
            // constructor throws too when the element is not an array.
            const CompletionRow completion((*root)[r]);
            list.push_back(std::make_shared<const Row>(MakeRow<Row, Layout>(*grid, r, &completion)));
        } catch (const CompletionShapeError& error) {
            // The post-increment makes this true once, so the report names the lowest bad row.
            if (skipped++ == 0) {
                firstProblem = fmt::format("row {}: {}", r, error.what());
            }
        }
    }
    if (skipped > 0) {
        engine::Log::Error(fmt::format("{}: skipped {} of {} rows with a bad completion row (first {})", path,
                                       skipped, rows, firstProblem));
    }
}

}  // namespace

// BuildRows appends without clearing, so a second call for the same table would double its rows.
void GameConfigManager::AddItemData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<ItemData, kItemTable>(m_ItemDataList, grid, rowCount);
}

void GameConfigManager::AddAbilityData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<AbilityData, kAbilityTable>(m_AbilityDataList, grid, rowCount);
}

// GetGoldByExp takes the first row that fits, so its result depends on the order appended here.
void GameConfigManager::AddConVertData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<ConvertData, kConvertTable>(m_ConvertDataList, grid, rowCount);
}

void GameConfigManager::AddMapData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<MapData, kMapTable>(m_MapDataList, grid, rowCount);
}

void GameConfigManager::AddWeaponData(const Grid& grid, std::int32_t rowCount) {
    // The lambda holds its own copy of the shared pointer, which keeps the grid alive until
    // LoadJson runs the callback. The manager is captured as a bare pointer and must still exist
    // then.
    LoadJson(std::string(kWeaponTable.completionFile), [this, grid, rowCount](const nlohmann::json* root) {
        BuildCompletionRows<WeaponData, kWeaponTable>(m_WeaponDataList, grid, rowCount, root);
    });
}

// GetExpByLevel and GetLevelTimesByExp add up these rows as they come, so the order of the levels
// in the file matters.
void GameConfigManager::AddLevelData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<LevelData, kLevelTable>(m_LevelDataList, grid, rowCount);
}

void GameConfigManager::AddShopData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<ShopData, kShopTable>(m_ShopDataList, grid, rowCount);
}

void GameConfigManager::AddBuffData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<BuffData, kBuffTable>(m_BuffDataList, grid, rowCount);
}

void GameConfigManager::AddPayData(const Grid& grid, std::int32_t rowCount) {
    // A product with a bad completion row never enters the list, so the pay lookups pass over it
    // and do not return a half-filled row.
    LoadJson(std::string(kPayTable.completionFile), [this, grid, rowCount](const nlohmann::json* root) {
        BuildCompletionRows<PayData, kPayTable>(m_PayDataList, grid, rowCount, root);
    });
}

void GameConfigManager::AddCoinData(const Grid& grid, std::int32_t rowCount) {
    LoadJson(std::string(kCoinTable.completionFile), [this, grid, rowCount](const nlohmann::json* root) {
        BuildCompletionRows<CoinData, kCoinTable>(m_CoinDataList, grid, rowCount, root);
    });
}

void GameConfigManager::AddSkinData(const Grid& grid, std::int32_t rowCount) {
    // Until the callback has run, GetSkinDataByID returns null and the skin name given to
    // FileUtils is nullopt.
    LoadJson(std::string(kSkinTable.completionFile), [this, grid, rowCount](const nlohmann::json* root) {
        BuildCompletionRows<SkinData, kSkinTable>(m_SkinDataList, grid, rowCount, root);
    });
}

void GameConfigManager::AddEventData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<EventData, kEventTable>(m_EventDataList, grid, rowCount);
}

void GameConfigManager::AddPackData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<PackData, kPackTable>(m_PackDataList, grid, rowCount);
}

void GameConfigManager::AddRankData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<RData, kRankTable>(m_RankDataList, grid, rowCount);
}

void GameConfigManager::AddSkillData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<SData, kSkillTable>(m_SkillDataList, grid, rowCount);
}

void GameConfigManager::AddStringData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<StringData, kStringTable>(m_StringDataList, grid, rowCount);
}

void GameConfigManager::AddTrapData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<TrapData, kTrapTable>(m_TrapDataList, grid, rowCount);
}

void GameConfigManager::AddIncrementData(const Grid& grid, std::int32_t rowCount) {
    BuildRows<IncrementData, kIncrementTable>(m_IncrementDataList, grid, rowCount);
}

void GameConfigManager::AddDebrisData(const Grid& grid, std::int32_t rowCount) {
    // A fragment with a bad completion row is lost whole, including the ids that the grid holds.
    LoadJson(std::string(kDebrisTable.completionFile), [this, grid, rowCount](const nlohmann::json* root) {
        BuildCompletionRows<DebrisData, kDebrisTable>(m_DebrisDataList, grid, rowCount, root);
    });
}

void GameConfigManager::AddPackShopData(const Grid& grid, std::int32_t rowCount) {
    // Each completion callback fills only its own list, so the files may finish loading in any
    // order.
    LoadJson(std::string(kPackShopTable.completionFile), [this, grid, rowCount](const nlohmann::json* root) {
        BuildCompletionRows<PackShopData, kPackShopTable>(m_PackShopDataList, grid, rowCount, root);
    });
}
