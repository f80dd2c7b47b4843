// The 21 table names the table file may carry, with each table's column type list, the number of
// leading columns its row builder reads from the table file and its completion file.
//
// Constant data; safe to read from any thread.
#pragma once

#include <span>
#include <string_view>

struct TableSchema {
    std::string_view name;            // the block name, compared exactly (case-sensitive)
    std::string_view columnTypes;     // 'i' int32 cell; 's' or 'f' length-prefixed text cell
    int readColumns;                  // leading columns the row builder takes (0 for "const")
    std::string_view completionFile;  // resource path of the completion file, or empty
};

// The accepted tables, in the order of their listing.
std::span<const TableSchema> TableSchemas();

// The schema of `name`, or nullptr when the name is not accepted.
const TableSchema* FindTableSchema(std::string_view name);
