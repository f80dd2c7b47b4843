// Decoding a 10,000-row table file: all-int rows (items) and rows with text cells (skills).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"

#include "TableCompiler.h"
#include "data/GameConfigManager.h"

namespace {

constexpr std::int32_t kRows = 10'000;

std::vector<std::uint8_t> ItemFile() {
    tablec::TableFileWriter out;
    // The 7 is the number of cells per row and must match the seven values written below.
    out.BlockHeader("item", kRows, 7);
    for (std::int32_t r = 0; r < kRows; ++r) {
        for (std::int32_t v : {r, 7, 0, 1, 3, 1, 50}) {
            out.Int32(v);
        }
    }
    return out.Take();
}

std::vector<std::uint8_t> SkillFile() {
    tablec::TableFileWriter out;
    // Nine cells per row: the id, a text, six integers and a last text. Adding a cell means
    // changing this number too.
    out.BlockHeader("skill", kRows, 9);
    for (std::int32_t r = 0; r < kRows; ++r) {
        out.Int32(r);
        out.Text("三连雷");
        for (std::int32_t v : {0, 0, 1001, 3, 0, 0}) {
            out.Int32(v);
        }
        // Differs in each row and is 14 to 17 bytes long, from "props_effect_0" to
        // "props_effect_9999".
        out.Text("props_effect_" + std::to_string(r));
    }
    return out.Take();
}

void Decode(benchmark::State& state, const std::vector<std::uint8_t>& file) {
    engine::Log::SetConsoleOutput(false);
    for (auto _ : state) {
        // A new manager per pass, so the lists start empty and do not grow from one pass to the
        // next.
        GameConfigManager config;
        TableDecodeTask task = config.DecodeInto(file, nullptr, [](float) {});
        // The task decodes in steps; it has to be driven until MoveNext returns false before the
        // lists are read.
        while (task.MoveNext()) {
        }
        // Adding both sizes lets one function serve the item file and the skill file.
        benchmark::DoNotOptimize(config.ItemDataList().size() + config.SkillDataList().size());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
    engine::Log::SetConsoleOutput(true);
}

void BM_DecodeIntRows(benchmark::State& state) {
    Decode(state, ItemFile());
}
void BM_DecodeTextRows(benchmark::State& state) {
    Decode(state, SkillFile());
}

BENCHMARK(BM_DecodeIntRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTextRows)->Unit(benchmark::kMillisecond);

}  // namespace
