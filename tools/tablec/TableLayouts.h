// The layouts of the design tables as their readable sources name them: one source file per table
// ("<name>.tsv"), its columns in table-file order, and which columns also go to the table's
// completion file (and as which element).
//
// Constant data; safe from any thread.
#pragma once

#include <span>
#include <string_view>

namespace tablec {

enum class ColumnKind {
    Int,        // decimal int32; an int32 cell
    Text,       // UTF-8 text; a length-prefixed text cell
    Float,      // a JSON number written with '.', 'e' or 'E'; a text cell in the table file
    Pairs,      // a pair list "a,b|c,d"; a text cell
    Abilities,  // comma-separated ability kinds, possibly empty; a text cell
};

struct ColumnLayout {
    std::string_view name;
    ColumnKind kind;
    int completionElement = 0;  // element of the completion row (1, 2, ...); 0 when not there
};

struct TableLayout {
    std::string_view name;  // the block name and the source file's stem
    std::span<const ColumnLayout> columns;
    std::string_view completionFile;  // file name in the output folder ("weapon.json"), or empty
};

// Every table, in the order the table file carries them.
std::span<const TableLayout> TableLayouts();

// The layout of a table, or nullptr.
const TableLayout* FindTableLayout(std::string_view name);

}  // namespace tablec
