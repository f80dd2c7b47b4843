// Typed access to one row of a completion file (a JSON array whose elements 1, 2, ... are the
// row's extra columns) with the strict element types of the table files: an int field needs a JSON
// integer that fits 32 bits, a floating field a number written with '.', 'e' or 'E', a text field a
// string. A missing or wrongly typed element throws CompletionShapeError. Main thread only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

class CompletionShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CompletionRow {
public:
    // `row` must outlive the accessor.
    explicit CompletionRow(const nlohmann::json& row);

    std::int32_t Int(std::size_t element) const;
    float Float(std::size_t element) const;
    std::string Str(std::size_t element) const;

private:
    const nlohmann::json& Element(std::size_t element) const;

    const nlohmann::json& m_Row;
};
