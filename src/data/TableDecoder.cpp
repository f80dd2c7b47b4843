/*
 * Turns big-endian, length-prefixed bytes into table names and cell grids. A caller reads the name
 * first, finds the layout for it, then passes that layout to ReadTableBody, which checks the
 * counts before ReadCells fills a grid. Bounds are checked through Remaining before bytes are
 * read, and the two block readers move the caller's position only on success. Text passes through
 * DecodeUtf8, so stored strings are valid UTF-8 whatever the input holds.
 */
#include "data/TableDecoder.h"

#include <fmt/format.h>

namespace {

// U+FFFD written as its three UTF-8 bytes.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at bytes[i], or 0 when the byte starts an invalid subpart;
// `invalidLength` then gets the length of the maximal invalid subpart (at least 1).
std::size_t Utf8SequenceLength(std::span<const std::uint8_t> bytes, std::size_t i,
                               std::size_t& invalidLength) {
    const std::uint8_t lead = bytes[i];
    invalidLength = 1;
    if (lead < 0x80) {
        return 1;
    }
    std::size_t need = 0;
    // Bounds for the second byte, the only one whose range depends on the lead byte; later ones
    // are 0x80 to 0xBF.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        // After 0xE0 a second byte below 0xA0 would encode a value that fits in two bytes; after
        // 0xED one above 0x9F would encode a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        // The same idea for four bytes: 0xF0 needs at least 0x90 to reach U+10000, and 0xF4 at
        // most 0x8F to stay within U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        const std::size_t at = i + k;
        const std::uint8_t lo = k == 1 ? low : 0x80;
        const std::uint8_t hi = k == 1 ? high : 0xBF;
        if (at >= bytes.size() || bytes[at] < lo || bytes[at] > hi) {
            // Counts only the bytes before the bad one, which is then examined again as a possible
            // lead. E2 82 41 fails at k = 2, so two bytes become one replacement and the 'A' is
            // kept.
            invalidLength = k;
            return 0;
        }
    }
    return need + 1;
}

std::size_t Remaining(std::span<const std::uint8_t> data, std::size_t pos) {
    // A position past the end gives 0 instead of wrapping round to a huge unsigned count.
    return pos <= data.size() ? data.size() - pos : 0;
}

// Reads one text cell (int16 length and bytes) at `pos`.
bool ReadText(std::span<const std::uint8_t> data, std::size_t& pos, std::string& text) {
    if (Remaining(data, pos) < 2) {
        return false;
    }
    const std::int16_t length = ReadBigInt16(data.data() + pos);
    // The sign is tested before the cast, since -1 as a size_t would be enormous. A length of 0 is
    // valid and gives an empty text.
    if (length < 0 || Remaining(data, pos + 2) < static_cast<std::size_t>(length)) {
        return false;
    }
    text = DecodeUtf8(data.subspan(pos + 2, static_cast<std::size_t>(length)));
    pos += 2 + static_cast<std::size_t>(length);
    return true;
}

// The fewest bytes one row of `columns` cells can take.
std::size_t MinRowBytes(const TableLayout& layout, std::int32_t columns) {
    std::size_t bytes = 0;
    for (std::int32_t j = 0; j < columns; ++j) {
        // An int cell takes 4 bytes, a text cell at least its 2-byte length. A row of one int and
        // one text needs 6.
        bytes += layout.IsInt(j) ? 4 : 2;
    }
    return bytes;
}

// On failure `pos` and `grid` stay part way through, so ReadTableBody passes its own local copies
// of both.
bool ReadCells(std::span<const std::uint8_t> data, std::size_t& pos, const TableLayout& layout,
               TableGrid& grid, std::string& error) {
    for (std::int32_t i = 0; i < grid.Rows(); ++i) {
        for (std::int32_t j = 0; j < grid.Columns(); ++j) {
            const std::size_t cellAt = pos;
            if (layout.IsInt(j)) {
                if (Remaining(data, pos) < 4) {
                    error = fmt::format("table \"{}\": int cell ({}, {}) at offset {} runs past the end",
                                        layout.name, i, j, cellAt);
                    return false;
                }
                grid.SetInt(i, j, ReadBigInt32(data.data() + pos));
                pos += 4;
                continue;
            }
            std::string text;
            if (!ReadText(data, pos, text)) {
                error = fmt::format(
                    "table \"{}\": text cell ({}, {}) at offset {} has a bad length or runs past the end",
                    layout.name, i, j, cellAt);
                return false;
            }
            grid.SetText(i, j, std::move(text));
        }
    }
    return true;
}

}  // namespace

std::int16_t ReadBigInt16(const std::uint8_t* bytes) {
    // The cast to a signed type restores negative values: FF FE reads as -2.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]));
}

std::int32_t ReadBigInt32(const std::uint8_t* bytes) {
    // Each byte is widened to unsigned before shifting, which keeps a high top byte out of int's
    // sign bit. 00 00 01 02 gives 258.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
        static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]));
}

std::string DecodeUtf8(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Only a first estimate: one invalid byte grows into three, so the text can end up longer.
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t invalidLength = 0;
        const std::size_t length = Utf8SequenceLength(bytes, i, invalidLength);
        if (length == 0) {
            text += kReplacement;
            // invalidLength is at least 1, so the loop advances on bad input too.
            i += invalidLength;
            continue;
        }
        text.append(reinterpret_cast<const char*>(bytes.data() + i), length);
        i += length;
    }
    return text;
}

bool ReadTableName(std::span<const std::uint8_t> data, std::size_t& pos, std::string& name,
                   std::string& error) {
    if (Remaining(data, pos) < 2) {
        error = fmt::format("table name length at offset {} runs past the end ({} bytes)", pos, data.size());
        return false;
    }
    const std::int16_t length = ReadBigInt16(data.data() + pos);
    if (length < 0 || Remaining(data, pos + 2) < static_cast<std::size_t>(length)) {
        error =
            fmt::format("table name at offset {}: length {} is negative or runs past the end", pos, length);
        return false;
    }
    name = DecodeUtf8(data.subspan(pos + 2, static_cast<std::size_t>(length)));
    pos += 2 + static_cast<std::size_t>(length);
    return true;
}

bool ReadTableBody(std::span<const std::uint8_t> data, std::size_t& pos, const TableLayout& layout,
                   TableGrid& grid, std::string& error) {
    if (Remaining(data, pos) < 8) {
        error = fmt::format("table \"{}\": row and column counts at offset {} run past the end", layout.name,
                            pos);
        return false;
    }
    const std::int32_t rows = ReadBigInt32(data.data() + pos);
    const std::int32_t columns = ReadBigInt32(data.data() + pos + 4);
    const auto maxColumns = static_cast<std::int32_t>(layout.columns.size());
    if (rows < 0) {
        error = fmt::format("table \"{}\" at offset {}: negative row count {}", layout.name, pos, rows);
        return false;
    }
    // A block may leave out trailing completion columns: the weapon layout reads 5 of its 13, so 5
    // to 13 are accepted. A layout that builds no rows accepts 0 upwards.
    if (columns < layout.ReadColumns() || columns > maxColumns) {
        error = fmt::format("table \"{}\" at offset {}: {} columns (must be {} to {})", layout.name, pos,
                            columns, layout.ReadColumns(), maxColumns);
        return false;
    }
    std::size_t cursor = pos + 8;
    const std::size_t minRow = MinRowBytes(layout, columns);
    // Done before the grid is allocated, so a forged or damaged row count cannot demand memory the
    // input could not fill. At 6 bytes a row, 100 rows need 600 bytes left. The product is 64-bit
    // to avoid overflow.
    if (minRow > 0 && static_cast<std::uint64_t>(rows) * minRow > Remaining(data, cursor)) {
        error =
            fmt::format("table \"{}\" at offset {}: {} rows need at least {} bytes, {} remain", layout.name,
                        pos, rows, static_cast<std::uint64_t>(rows) * minRow, Remaining(data, cursor));
        return false;
    }
    TableGrid decoded(rows, columns);
    // A block without columns has no cells at all, whatever its row count says.
    if (columns > 0 && !ReadCells(data, cursor, layout, decoded, error)) {
        return false;
    }
    // Reached only when every cell has been read, so a failed block leaves the caller's grid and
    // position as they were.
    grid = std::move(decoded);
    pos = cursor;
    return true;
}
