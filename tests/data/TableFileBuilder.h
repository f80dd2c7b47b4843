// Builds table-file bytes for the decoder tests: big-endian int16/int32 and length-prefixed text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Appends values to one growing byte vector, so the order of calls is the order of bytes, and each
// writer returns the builder for chaining. Block is built from Text and Int32. It does not compare
// the number of cells with rows times columns, so the caller keeps them in step.
class TableFileBuilder {
public:
    using Cell = std::variant<std::int32_t, std::string>;

    TableFileBuilder& Int16(std::int16_t value) {
        const auto v = static_cast<std::uint16_t>(value);
        m_Bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        m_Bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    TableFileBuilder& Int32(std::int32_t value) {
        const auto v = static_cast<std::uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8) {
            m_Bytes.push_back(static_cast<std::uint8_t>(v >> shift));
        }
        return *this;
    }
    TableFileBuilder& Text(std::string_view text) {
        // The prefix counts bytes, not characters, and must fit in 16 bits: "d60" becomes 00 03 64
        // 36 30.
        Int16(static_cast<std::int16_t>(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        return *this;
    }
    // One block: name, rows, columns, then the cells row by row (ints as int32, texts prefixed).
    TableFileBuilder& Block(std::string_view name, std::int32_t rows, std::int32_t columns,
                            const std::vector<Cell>& cells) {
        Text(name).Int32(rows).Int32(columns);
        for (const Cell& cell : cells) {
            // No type tag is written, so a reader has to know each column's type beforehand.
            if (const auto* number = std::get_if<std::int32_t>(&cell)) {
                Int32(*number);
            } else {
                Text(std::get<std::string>(cell));
            }
        }
        return *this;
    }

    const std::vector<std::uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<std::uint8_t> m_Bytes;
};
