// Helpers for the tests over the sample table set: the compiled content decoded into a holder.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/GameConfigManager.h"

// Decodes the compiled tables of the content build into `config`, its completion files read from
// the same folder (the text loader stands where the asset loader would).
inline void DecodeCompiledTables(GameConfigManager& config, int& completions) {
    const std::filesystem::path content = TABLE_CONTENT_DIR;
    auto read = [&](const std::filesystem::path& path) -> std::optional<std::string> {
        std::ifstream in(content / path, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    config.SetTextLoader(
        [read](const std::string& path, GameConfigManager::TextAnswer answer) { answer(read(path)); });
    const std::string bytes = read("Json/config.dat.bytes").value_or("");
    TableDecodeTask task = config.DecodeInto(
        std::vector<std::uint8_t>(bytes.begin(), bytes.end()), [&completions] { ++completions; },
        [](float) {});
    while (task.MoveNext()) {
    }
}
