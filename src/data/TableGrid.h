// TableGrid: the decoded cells of one table block, R rows by C columns, each an int32 or a text.
//
// Built by the table decoder and handed to the row builders of GameConfigManager, which keep it
// (shared) until their completion file is answered. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class TableGrid {
public:
    using Cell = std::variant<std::int32_t, std::string>;

    TableGrid() = default;
    // An empty grid of rows x columns int cells (both at least 0).
    TableGrid(std::int32_t rows, std::int32_t columns)
        : m_Rows(rows), m_Columns(columns), m_Cells(static_cast<std::size_t>(rows) * columns) {}

    std::int32_t Rows() const { return m_Rows; }
    std::int32_t Columns() const { return m_Columns; }

    void SetInt(std::int32_t row, std::int32_t column, std::int32_t value) {
        m_Cells[Index(row, column)].emplace<std::int32_t>(value);
    }
    void SetText(std::int32_t row, std::int32_t column, std::string text) {
        m_Cells[Index(row, column)].emplace<std::string>(std::move(text));
    }
    const Cell& At(std::int32_t row, std::int32_t column) const { return m_Cells[Index(row, column)]; }

    // The int of an int cell; 0 for a text cell.
    std::int32_t Int(std::int32_t row, std::int32_t column) const {
        const auto* value = std::get_if<std::int32_t>(&At(row, column));
        return value ? *value : 0;
    }
    // The text of a text cell; empty for an int cell.
    const std::string& Str(std::int32_t row, std::int32_t column) const {
        static const std::string kEmpty;
        const auto* value = std::get_if<std::string>(&At(row, column));
        return value ? *value : kEmpty;
    }

private:
    std::size_t Index(std::int32_t row, std::int32_t column) const {
        return static_cast<std::size_t>(row) * m_Columns + column;
    }

    std::int32_t m_Rows = 0;
    std::int32_t m_Columns = 0;
    std::vector<Cell> m_Cells;
};
