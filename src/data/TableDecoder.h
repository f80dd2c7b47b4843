// The table file's block decoder: pure functions over the bytes of "Json/config.dat.bytes".
//
// A table block is: int16 name length N, N bytes of UTF-8 name, int32 rows R, int32 columns C, then
// R x C cells row by row; an int column holds a big-endian int32, any other column an int16 length
// L and L bytes of UTF-8. Every length and count is checked against what the buffer holds: nothing
// is read or allocated past the end of the input. Thread-safe (no shared state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "data/TableGrid.h"
#include "data/TableLayouts.h"

// Big-endian readers of the first 2 or 4 bytes (the caller guarantees the length).
std::int16_t ReadBigInt16(const std::uint8_t* bytes);
std::int32_t ReadBigInt32(const std::uint8_t* bytes);

// UTF-8 decoding: valid sequences are kept, each maximal invalid subpart becomes U+FFFD.
std::string DecodeUtf8(std::span<const std::uint8_t> bytes);

// Reads the name of the block at `pos`. On success stores it in `name`, moves `pos` past it and
// returns true; otherwise sets `error` (with the offset) and leaves `pos` unchanged.
bool ReadTableName(std::span<const std::uint8_t> data, std::size_t& pos, std::string& name,
                   std::string& error);

// Reads the row and column counts and the cells of a block of table `layout`, `pos` being just past
// the name. The column count must lie between the layout's read columns and its column count,
// and the rows must fit in the bytes that remain. On success fills `grid`, moves `pos` to the end
// of the block and returns true; otherwise sets `error` (table name and offset) and leaves `pos`.
bool ReadTableBody(std::span<const std::uint8_t> data, std::size_t& pos, const TableLayout& layout,
                   TableGrid& grid, std::string& error);
