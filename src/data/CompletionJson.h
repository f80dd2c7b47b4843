// Parsing of a completion file's text into a JSON value with the table files' number rule: a number
// written with '.', 'e' or 'E' is a floating value, any other number an integer. An integer too
// large for 64 bits is kept as a value no field accepts (an empty binary value), never as a float.
//
// Thread-safe (no shared state).
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// The parsed value, or std::nullopt when the text is not JSON.
std::optional<nlohmann::json> ParseCompletionJson(std::string_view text);
