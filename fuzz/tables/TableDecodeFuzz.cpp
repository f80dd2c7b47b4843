// Feeds arbitrary bytes to the table file decoder as the table file, step by step as the frame loop
// would; completion files answer with well-formed rows so the builders run too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Log.h"

#include "data/GameConfigManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameConfigManager config;
    config.SetTextLoader([](const std::string& path, GameConfigManager::TextAnswer answer) {
        if (path == "Json/weapon.json") {
            answer(R"([[0, 1, 2, 0.5, "b", "t", "e", "c", "e"], [0, 1, 2, 1e3, "b", "t", "e", "c", "e"]])");
        } else if (path == "Json/skin.json") {
            answer(R"([[0, "n", 1, "d", "s", "x"], [0, "n", 2, "d", "s", "x"]])");
        } else {
            answer(R"([[0, "a", "b"], [0, "c", "d"]])");
        }
    });
    int completions = 0;
    TableDecodeTask task = config.DecodeInto(
        std::vector<std::uint8_t>(data, data + size), [&completions] { ++completions; }, [](float) {});
    while (task.MoveNext()) {
    }
    if (completions != 1) {
        __builtin_trap();  // the completion must run exactly once, whatever the input
    }
    return 0;
}
