// Feeds arbitrary bytes as a word file and a text (split at the first NUL byte) and checks the
// filter against replacing the words one after the other, the plain way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

#include "foundation/WordCheck.h"
#include "support/WordsInTurn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetConsoleOutput(false), true);
    (void)quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string file(input.substr(0, split));
    const std::string text(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));

    WordCheck check;
    check.SetWordFile(file);
    const std::vector<std::string>& words = *check.WordList();
    bool any = false;
    for (const std::string& word : words) {
        any = any || text.find(word) != std::string::npos;
    }
    if (check.IsIllegal(text) != any || check.ReplIllegalStr(text) != ReplaceInTurn(text, words)) {
        std::abort();
    }
    return 0;
}
