/*
 * Reads typed cells from one JSON array by position and refuses a wrong type instead of converting
 * it. Int, Float and Str fetch through Element, which checks the bound, then test the JSON type
 * before reading. Shape failures surface as CompletionShapeError, so a caller can drop the row
 * with one catch.
 */
#include "data/CompletionRow.h"

#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

CompletionRow::CompletionRow(const nlohmann::json& row) : m_Row(row) {
    if (!row.is_array()) {
        throw CompletionShapeError("the row is not an array");
    }
}

const nlohmann::json& CompletionRow::Element(std::size_t element) const {
    // operator[] on a const array has no bounds check of its own, so a short row must be caught
    // here.
    if (element >= m_Row.size()) {
        throw CompletionShapeError(
            fmt::format("element {} is missing (the row has {})", element, m_Row.size()));
    }
    return m_Row[element];
}

std::int32_t CompletionRow::Int(std::size_t element) const {
    const nlohmann::json& value = Element(element);
    if (value.is_number_integer()) {
        // A large unsigned value wraps here, so it is tested as uint64 below: 18446744073709551615
        // becomes -1, which the signed test alone would accept.
        const auto wide = value.get<std::int64_t>();
        const bool fits = value.is_number_unsigned()
                              ? value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                              : wide >= std::numeric_limits<std::int32_t>::min() &&
                                    wide <= std::numeric_limits<std::int32_t>::max();
        if (fits) {
            return static_cast<std::int32_t>(wide);
        }
    }
    throw CompletionShapeError(fmt::format("element {} is not a 32-bit integer", element));
}

float CompletionRow::Float(std::size_t element) const {
    const nlohmann::json& value = Element(element);
    // An integer such as 3 is refused where 3.0 passes.
    if (!value.is_number_float()) {
        throw CompletionShapeError(fmt::format("element {} is not a floating number", element));
    }
    // Narrowing as the original runtime does: values beyond the float range become infinities.
    const double wide = value.get<double>();
    // 1e39 gives infinity and -1e39 minus infinity; casting them directly would be undefined.
    if (wide > std::numeric_limits<float>::max()) {
        return std::numeric_limits<float>::infinity();
    }
    if (wide < -std::numeric_limits<float>::max()) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(wide);
}

std::string CompletionRow::Str(std::size_t element) const {
    const nlohmann::json& value = Element(element);
    if (!value.is_string()) {
        throw CompletionShapeError(fmt::format("element {} is not a string", element));
    }
    return value.get<std::string>();
}
