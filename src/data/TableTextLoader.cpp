#include "data/TableTextLoader.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

GameConfigManager::TextLoader DefaultTableTextLoader() {
    return [](const std::string& path, GameConfigManager::TextAnswer answer) {
        engine::Log::Error(
            fmt::format("{}: no asset loader is installed for the table completion files", path));
        answer(std::nullopt);
    };
}
