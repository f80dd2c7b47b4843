/*
 * Supplies FileUtils with three functions that turn an id into a name from the design tables. Each
 * one searches the tables when it is called, not when it is installed, so it sees the rows present
 * at that moment.
 */
#include "data/FileUtilsLookups.h"

#include "data/GameConfigManager.h"
#include "foundation/FileUtils.h"

void InstallFileUtilsLookups() {
    FileUtils::RowNames names;
    names.skinName = [](std::int32_t id) -> std::optional<std::string> {
        const SkinData* row = GameConfigManager::GetInstance().GetSkinDataByID(id);
        // An unknown id gives nullopt, which stays distinct from a row whose name is empty.
        return row ? std::optional<std::string>(row->Skinname()) : std::nullopt;
    };
    names.weaponTexture = [](std::int32_t id) -> std::optional<std::string> {
        const WeaponData* row = GameConfigManager::GetInstance().GetWeaponDataByType(id);
        return row ? std::optional<std::string>(row->Texture()) : std::nullopt;
    };
    names.debrisTexture = [](std::int32_t id) -> std::optional<std::string> {
        const DebrisData* row = GameConfigManager::GetInstance().GetDebrisDataByID(id);
        return row ? std::optional<std::string>(row->Texture()) : std::nullopt;
    };
    FileUtils::SetRowNames(std::move(names));
}
