/*
 * Adapts the asset loader's callback to the text answer GameConfigManager expects, turning a null
 * asset into std::nullopt so that it stays distinct from an asset with empty text.
 */
#include "data/TableTextLoader.h"

#include "engine/assets/Asset.h"

#include "foundation/LoadManager.h"

GameConfigManager::TextLoader DefaultTableTextLoader() {
    return [](const std::string& path, GameConfigManager::TextAnswer answer) {
        LoadManager::LoadResourceAutoRelease<engine::TextAsset>(
            path, [answer = std::move(answer)](std::shared_ptr<engine::TextAsset> asset) {
                if (asset) {
                    answer(asset->Text());
                } else {
                    answer(std::nullopt);
                }
            });
    };
}
