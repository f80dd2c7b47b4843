// The row builders: decoded grids (and completion files) to typed rows, appended in file order.
#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "data/CompletionRow.h"
#include "data/GameConfigManager.h"

namespace {

using Grid = std::shared_ptr<const TableGrid>;

std::int32_t RowsOf(const Grid& grid, std::int32_t rowCount) {
    return std::min(rowCount, grid->Rows());
}

// Appends make(r) for every grid row r.
template <class Row, class Make>
void BuildRows(RowList<Row>& list, const Grid& grid, std::int32_t rowCount, Make make) {
    const std::int32_t rows = RowsOf(grid, rowCount);
    for (std::int32_t r = 0; r < rows; ++r) {
        list.push_back(std::make_shared<const Row>(make(*grid, r)));
    }
}

// Appends make(grid, r, completion row r) for every grid row r whose completion row has the right
// shape; bad or missing completion rows are skipped and reported in one line.
template <class Row, class Make>
void BuildCompletionRows(RowList<Row>& list, const Grid& grid, std::int32_t rowCount,
                         const nlohmann::json* root, std::string_view path, Make make) {
    if (root == nullptr) {
        return;  // no completion file: the table stays empty
    }
    if (!root->is_array()) {
        engine::Log::Error(
            fmt::format("{}: the top-level value is not an array; the table stays empty", path));
        return;
    }
    const std::int32_t rows = RowsOf(grid, rowCount);
    std::int32_t skipped = 0;
    std::string firstProblem;
    for (std::int32_t r = 0; r < rows; ++r) {
        try {
            if (static_cast<std::size_t>(r) >= root->size()) {
                throw CompletionShapeError("the completion row is missing");
            }
            const CompletionRow completion((*root)[r]);
            list.push_back(std::make_shared<const Row>(make(*grid, r, completion)));
        } catch (const CompletionShapeError& error) {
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

void GameConfigManager::AddItemData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_ItemDataList, grid, rowCount, [](const TableGrid& g, std::int32_t r) {
        return ItemData(g.Int(r, 0), g.Int(r, 1), g.Int(r, 2), g.Int(r, 3), g.Int(r, 4), g.Int(r, 5),
                        g.Int(r, 6));
    });
}

void GameConfigManager::AddAbilityData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_AbilityDataList, grid, rowCount, [](const TableGrid& g, std::int32_t r) {
        return AbilityData(g.Int(r, 0), g.Str(r, 1), g.Int(r, 2), g.Int(r, 3), g.Int(r, 4));
    });
}

void GameConfigManager::AddConVertData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_ConvertDataList, grid, rowCount,
              [](const TableGrid& g, std::int32_t r) { return ConvertData(g.Int(r, 0), g.Int(r, 1)); });
}

void GameConfigManager::AddMapData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_MapDataList, grid, rowCount, [](const TableGrid& g, std::int32_t r) {
        return MapData(g.Int(r, 0), g.Int(r, 1), g.Int(r, 2), g.Int(r, 3), g.Int(r, 4), g.Int(r, 5),
                       g.Int(r, 6));
    });
}

void GameConfigManager::AddWeaponData(const Grid& grid, std::int32_t rowCount) {
    LoadJson("Json/weapon.json", [this, grid, rowCount](const nlohmann::json* root) {
        BuildCompletionRows(m_WeaponDataList, grid, rowCount, root, "Json/weapon.json",
                            [](const TableGrid& g, std::int32_t r, const CompletionRow& j) {
                                return WeaponData(g.Int(r, 0), g.Int(r, 1), g.Int(r, 2), g.Int(r, 3),
                                                  g.Int(r, 4), j.Int(1), j.Int(2), j.Float(3), j.Str(4),
                                                  j.Str(5), j.Str(6), j.Str(7), j.Str(8));
                            });
    });
}

void GameConfigManager::AddLevelData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_LevelDataList, grid, rowCount, [](const TableGrid& g, std::int32_t r) {
        return LevelData(g.Int(r, 0), g.Int(r, 1), g.Int(r, 2), g.Int(r, 3));
    });
}

void GameConfigManager::AddShopData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_ShopDataList, grid, rowCount, [](const TableGrid& g, std::int32_t r) {
        return ShopData(g.Int(r, 0), g.Int(r, 1), g.Int(r, 2));
    });
}

void GameConfigManager::AddBuffData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_BuffDataList, grid, rowCount, [](const TableGrid& g, std::int32_t r) {
        return BuffData(g.Int(r, 0), g.Str(r, 1), g.Int(r, 2), g.Str(r, 3), g.Int(r, 4), g.Int(r, 5),
                        g.Str(r, 6));
    });
}

void GameConfigManager::AddPayData(const Grid& grid, std::int32_t rowCount) {
    LoadJson("Json/pay.json", [this, grid, rowCount](const nlohmann::json* root) {
        BuildCompletionRows(m_PayDataList, grid, rowCount, root, "Json/pay.json",
                            [](const TableGrid& g, std::int32_t r, const CompletionRow& j) {
                                return PayData(g.Int(r, 0), g.Int(r, 1), g.Int(r, 2), g.Int(r, 3),
                                               g.Int(r, 4), g.Int(r, 5), g.Str(r, 6), j.Str(1), j.Str(2));
                            });
    });
}

void GameConfigManager::AddCoinData(const Grid& grid, std::int32_t rowCount) {
    LoadJson("Json/coin.json", [this, grid, rowCount](const nlohmann::json* root) {
        BuildCompletionRows(m_CoinDataList, grid, rowCount, root, "Json/coin.json",
                            [](const TableGrid& g, std::int32_t r, const CompletionRow& j) {
                                return CoinData(g.Int(r, 0), g.Int(r, 1), g.Int(r, 2), g.Int(r, 3),
                                                g.Int(r, 4), g.Int(r, 5), j.Str(1), j.Str(2));
                            });
    });
}

void GameConfigManager::AddSkinData(const Grid& grid, std::int32_t rowCount) {
    LoadJson("Json/skin.json", [this, grid, rowCount](const nlohmann::json* root) {
        BuildCompletionRows(m_SkinDataList, grid, rowCount, root, "Json/skin.json",
                            [](const TableGrid& g, std::int32_t r, const CompletionRow& j) {
                                return SkinData(g.Int(r, 0), g.Int(r, 1), j.Str(1), j.Int(2), g.Str(r, 2),
                                                j.Str(3), j.Str(4), j.Str(5));
                            });
    });
}

void GameConfigManager::AddEventData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_EventDataList, grid, rowCount, [](const TableGrid& g, std::int32_t r) {
        return EventData(g.Int(r, 0), g.Int(r, 1), g.Int(r, 2), g.Int(r, 3), g.Int(r, 4));
    });
}

void GameConfigManager::AddPackData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_PackDataList, grid, rowCount,
              [](const TableGrid& g, std::int32_t r) { return PackData(g.Int(r, 0), g.Str(r, 1)); });
}

void GameConfigManager::AddRankData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_RankDataList, grid, rowCount, [](const TableGrid& g, std::int32_t r) {
        return RData(g.Int(r, 0), g.Int(r, 1), g.Int(r, 2), g.Int(r, 3), g.Int(r, 4));
    });
}

void GameConfigManager::AddSkillData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_SkillDataList, grid, rowCount, [](const TableGrid& g, std::int32_t r) {
        return SData(g.Int(r, 0), g.Str(r, 1), g.Int(r, 2), g.Int(r, 3), g.Int(r, 4), g.Int(r, 5),
                     g.Int(r, 6), g.Int(r, 7), g.Str(r, 8));
    });
}

void GameConfigManager::AddStringData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_StringDataList, grid, rowCount, [](const TableGrid& g, std::int32_t r) {
        return StringData(g.Int(r, 0), g.Str(r, 1), g.Str(r, 2), g.Str(r, 3));
    });
}

void GameConfigManager::AddTrapData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_TrapDataList, grid, rowCount, [](const TableGrid& g, std::int32_t r) {
        return TrapData(g.Int(r, 0), g.Str(r, 1), g.Int(r, 2), g.Int(r, 3), g.Int(r, 4), g.Int(r, 5),
                        g.Str(r, 6));
    });
}

void GameConfigManager::AddIncrementData(const Grid& grid, std::int32_t rowCount) {
    BuildRows(m_IncrementDataList, grid, rowCount, [](const TableGrid& g, std::int32_t r) {
        return IncrementData(g.Int(r, 0), g.Int(r, 1), g.Int(r, 2), g.Int(r, 3));
    });
}

void GameConfigManager::AddDebrisData(const Grid& grid, std::int32_t rowCount) {
    LoadJson("Json/debris.json", [this, grid, rowCount](const nlohmann::json* root) {
        BuildCompletionRows(m_DebrisDataList, grid, rowCount, root, "Json/debris.json",
                            [](const TableGrid& g, std::int32_t r, const CompletionRow& j) {
                                return DebrisData(g.Int(r, 0), g.Int(r, 1), j.Str(1));
                            });
    });
}

void GameConfigManager::AddPackShopData(const Grid& grid, std::int32_t rowCount) {
    LoadJson("Json/packshop.json", [this, grid, rowCount](const nlohmann::json* root) {
        BuildCompletionRows(m_PackShopDataList, grid, rowCount, root, "Json/packshop.json",
                            [](const TableGrid& g, std::int32_t r, const CompletionRow& j) {
                                return PackShopData(g.Int(r, 0), g.Int(r, 1), g.Int(r, 2), j.Str(1));
                            });
    });
}
