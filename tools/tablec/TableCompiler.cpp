// Compiling parsed sources into the table file and the completion files.
#include "TableCompiler.h"

#include <fstream>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tablec {
namespace {

std::int32_t ToInt32(const std::string& text) {
    return static_cast<std::int32_t>(std::stoll(text));
}

// Cells follow each other without separators or column numbers, so every row needs exactly the
// number of cells that the header announces.
void WriteBlock(TableFileWriter& out, const SourceTable& table) {
    const TableLayout& layout = *table.layout;
    // The header stores the row count as an int32, so it is tested before the cast.
    if (table.rows.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw CompileError(fmt::format("{}: too many rows", table.path));
    }
    out.BlockHeader(layout.name, static_cast<std::int32_t>(table.rows.size()),
                    static_cast<std::int32_t>(layout.columns.size()));
    for (const auto& row : table.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (layout.columns[c].kind == TableColumnKind::Int) {
                out.Int32(ToInt32(row[c]));
            } else {
                // Float cells go out as text too; only Int columns are written in binary.
                out.Text(row[c]);
            }
        }
    }
}

// One completion row: [first column, completion columns by element].
std::string CompletionRow(const TableLayout& layout, const std::vector<std::string>& row) {
    // The first cell becomes element 0 unquoted, so it has to be a valid JSON literal such as a
    // number, and the row must not be empty.
    std::vector<std::string> elements(1, row[0]);
    for (std::size_t c = 0; c < row.size(); ++c) {
        const TableColumn& column = layout.columns[c];
        if (column.completionElement == 0) {
            continue;
        }
        // Columns may name their elements in any order, so the list grows on demand. Element
        // numbers need to run from 1 without gaps, since an unclaimed one would stay empty between
        // two commas.
        if (elements.size() <= static_cast<std::size_t>(column.completionElement)) {
            elements.resize(column.completionElement + 1);
        }
        const bool literal = column.kind == TableColumnKind::Int || column.kind == TableColumnKind::Float;
        // Numbers are copied as written, while other kinds go through dump, which adds the quotes
        // and escapes. With completion elements 0 and 1, the row 7, Bob becomes [7, "Bob"].
        elements[column.completionElement] = literal ? row[c] : nlohmann::json(row[c]).dump();
    }
    std::string text = "[";
    for (std::size_t e = 0; e < elements.size(); ++e) {
        text += (e == 0 ? "" : ", ") + elements[e];
    }
    return text + "]";
}

// Puts each row on its own line; a table without rows gives "[]".
std::string CompletionFile(const SourceTable& table) {
    std::string text = "[";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        text += (r == 0 ? "\n  " : ",\n  ") + CompletionRow(*table.layout, table.rows[r]);
    }
    return text + (table.rows.empty() ? "]\n" : "\n]\n");
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    // The temporary lies beside the target, so the rename stays within one folder and replaces the
    // old file in one step.
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // The inner scope closes the stream, and so flushes its buffer, before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw CompileError(fmt::format("{}: cannot write the file", temporary.string()));
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        throw CompileError(fmt::format("{}: cannot replace the file ({})", path.string(), ec.message()));
    }
}

}  // namespace

// Writes the high byte first: 258 becomes 01 02. The unsigned copy gives negative values their
// two's complement bytes, so -2 becomes FF FE.
void TableFileWriter::Int16(std::int16_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    m_Bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    m_Bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Same byte order as Int16, from the top byte down: 258 becomes 00 00 01 02.
void TableFileWriter::Int32(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) {
        m_Bytes.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
    }
}

// The length prefix counts bytes, not characters, and no terminator follows. An empty text is just
// two zero bytes; 32767 bytes is the longest that fits.
void TableFileWriter::Text(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
        throw CompileError(fmt::format("a text of {} bytes does not fit a cell", text.size()));
    }
    Int16(static_cast<std::int16_t>(text.size()));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
}

void TableFileWriter::BlockHeader(std::string_view name, std::int32_t rows, std::int32_t columns) {
    Text(name);
    Int32(rows);
    Int32(columns);
}

// All tables share one writer, so their blocks lie back to back in the order of `tables`. Each
// table's layout pointer must be set.
CompiledTables CompileTables(const std::vector<SourceTable>& tables) {
    CompiledTables compiled;
    TableFileWriter out;
    for (const SourceTable& table : tables) {
        WriteBlock(out, table);
        if (!table.layout->completionFile.empty()) {
            // The output folder is the resources' "Json" folder: the file goes there by its name.
            const std::filesystem::path file(table.layout->completionFile);
            compiled.completionFiles.emplace_back(file.filename().string(), CompletionFile(table));
        }
    }
    compiled.configBytes = out.Take();
    return compiled;
}

// Files are replaced one by one, the config first, so an error on a later file leaves the earlier
// ones already replaced. An existing folder is not an error.
void WriteCompiledTables(const CompiledTables& compiled, const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        throw CompileError(fmt::format("{}: cannot create the folder ({})", folder.string(), ec.message()));
    }
    const auto& bytes = compiled.configBytes;
    WriteFileAtomically(folder / "config.dat.bytes",
                        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // If two tables share a completion file name, the later one overwrites the earlier.
    for (const auto& [name, text] : compiled.completionFiles) {
        WriteFileAtomically(folder / name, text);
    }
}

}  // namespace tablec
