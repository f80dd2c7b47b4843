// tablec's compiler: readable table sources (one tab-separated file per table) to the table file
// "config.dat.bytes" and the six completion files ("weapon.json", ...).
//
// Source format ("<table>.tsv", UTF-8): lines starting with '#' and blank lines are skipped; the
// first other line names the columns (exactly the table's layout, tab-separated); every further
// line is one row with one field per column. Fields are checked by their column kind. The layouts
// are the data library's (data/TableLayouts.h), so the client decodes exactly what is written here.
//
// Output: the table file is the blocks of the given tables in table-file order (big-endian int16
// name length, name, int32 rows, int32 columns, the cells: int32 for int columns, int16 length and
// UTF-8 bytes for every other column). A completion file is a JSON array with one array per row:
// element 0 the row's first column, then the completion columns in element order.
//
// Thread: the functions share no state. Errors throw CompileError with "file:line: what".
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/TableLayouts.h"

namespace tablec {

class CompileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One parsed source: the fields of each row as written, in column order.
struct SourceTable {
    const TableLayout* layout = nullptr;
    std::string path;
    std::vector<std::vector<std::string>> rows;
};

// Parses and checks the text of one table source; `path` names it in errors.
SourceTable ParseTableSource(const TableLayout& layout, std::string_view text, const std::string& path);

// Reads every "<table>.tsv" of the folder, in table-file order; any other ".tsv" is an error, and
// so is a folder without any table source.
std::vector<SourceTable> ReadTableSources(const std::filesystem::path& folder);

struct CompiledTables {
    std::vector<std::uint8_t> configBytes;                             // "config.dat.bytes"
    std::vector<std::pair<std::string, std::string>> completionFiles;  // file name, JSON text
};

CompiledTables CompileTables(const std::vector<SourceTable>& tables);

// Writes "config.dat.bytes" and the completion files into the folder (created when missing); each
// file goes to a temporary name first and is then renamed over the old one.
void WriteCompiledTables(const CompiledTables& compiled, const std::filesystem::path& folder);

// Appends table-file blocks (for the compiler, tests and benchmarks).
class TableFileWriter {
public:
    void Int16(std::int16_t value);
    void Int32(std::int32_t value);
    // An int16 length and the bytes; CompileError when longer than 32767 bytes.
    void Text(std::string_view text);
    // Name, row count and column count of a block; the cells follow.
    void BlockHeader(std::string_view name, std::int32_t rows, std::int32_t columns);

    const std::vector<std::uint8_t>& Bytes() const { return m_Bytes; }
    std::vector<std::uint8_t> Take() { return std::move(m_Bytes); }

private:
    std::vector<std::uint8_t> m_Bytes;
};

}  // namespace tablec
