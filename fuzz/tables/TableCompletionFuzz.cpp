// Feeds arbitrary text as every completion file of a fixed table file, and to the pair-list and
// ability-text parsers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

#include "data/DataBase.h"
#include "data/GameConfigManager.h"

namespace {

// Writes the high byte first, so 2 becomes 00 00 00 02.
void Int32(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// Writes a two-byte length, high byte first, then the bytes without a terminator: "pay" becomes 00
// 03 70 61 79. Texts must stay under 65536 bytes, or the length loses its upper bits.
void Text(std::vector<std::uint8_t>& out, std::string_view text) {
    out.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Two rows of each completion table, each with only its leading int (and text) columns.
std::vector<std::uint8_t> TableFile() {
    std::vector<std::uint8_t> out;
    struct Block {
        const char* name;
        const char* types;
    };
    for (const Block& b : {Block{"weapon", "iiiii"}, Block{"pay", "iiiiiis"}, Block{"coin", "iiiiii"},
                           Block{"skin", "iis"}, Block{"debris", "ii"}, Block{"packshop", "iii"}}) {
        Text(out, b.name);
        // Row count, then column count; the latter comes from the type string, so "iis" gives 3
        // and matches the cells written below.
        Int32(out, 2);
        Int32(out, static_cast<std::int32_t>(std::string_view(b.types).size()));
        for (int row = 0; row < 2; ++row) {
            for (const char* t = b.types; *t != '\0'; ++t) {
                if (*t == 'i') {
                    // Integer cells hold 1 in the first row and 2 in the second, so the rows
                    // differ in their leading column.
                    Int32(out, row + 1);
                } else {
                    Text(out, "1,2");
                }
            }
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    DataBase::StrToList(text);
    DataBase::StrToAbilityList(text);

    // Built on the first input only, as its bytes don't depend on the fuzz data.
    static const std::vector<std::uint8_t> kTableFile = TableFile();
    GameConfigManager config;
    // Answers every path with the same input, before the loader returns. The capture is by
    // reference, so text must outlive config and the task.
    config.SetTextLoader([&text](const std::string&, GameConfigManager::TextAnswer answer) { answer(text); });
    TableDecodeTask task = config.DecodeInto(kTableFile, nullptr, [](float) {});
    // Steps the task to its end, so the whole table file is worked through within this one input.
    while (task.MoveNext()) {
    }
    return 0;
}
