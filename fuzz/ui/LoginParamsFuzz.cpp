// Reads arbitrary bytes as a login parameter string: a string that is taken holds a platform number
// that prints back as its own first field, and the fields it keeps are pieces of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

#include "ui/Login.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetConsoleOutput(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<LoginParameters> parsed = ParseLoginParams(text);
    if (!parsed)
        return 0;
    const std::string first(text.substr(0, text.find('#')));
    const std::string printed = std::to_string(parsed->platform);
    // Leading zeros ("007") read as the number they spell; "-0" reads as 0.
    if (std::stoll(first) != parsed->platform || printed.size() > first.size() + 1)
        std::abort();
    for (const std::string* field :
         {&parsed->accountId, &parsed->accessToken, &parsed->pf, &parsed->pfkey, &parsed->paytoken}) {
        if (field->find('#') != std::string::npos || text.find(*field) == std::string_view::npos)
            std::abort();
    }
    return 0;
}
