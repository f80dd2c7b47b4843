// Parsing and checking of the readable table sources.
#include <charconv>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "TableCompiler.h"

namespace tablec {
namespace {

// True when the whole text is one decimal int32. std::from_chars skips no white space and reports
// overflow, so " 5" and "2147483648" both fail, while "-2147483648" passes.
bool IsInt32(std::string_view text) {
    if (text.empty() || text.front() == '+') {
        return false;
    }
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Without the ptr check "12a" would pass as 12, because from_chars stops at the first
    // character it cannot use.
    return ec == std::errc() && ptr == end;
}

// Walks the text one character at a time: the lead byte gives the number of continuation bytes and
// the range allowed for the first of them. For E4 B8 AD the lead E4 asks for two, both lie in
// 80..BF, and i moves on by 3.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t need = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            // After E0 a second byte below A0 would be an overlong form, and after ED one above 9F
            // would encode a surrogate.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            // After F0 a second byte below 90 would be overlong, and after F4 one above 8F would
            // pass U+10FFFF, the last code point.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            // Reached by a stray continuation byte (80..BF), by C0 and C1, which could only start
            // overlong forms, and by F5 and above.
            return false;
        }
        for (std::size_t k = 1; k <= need; ++k) {
            if (i + k >= text.size()) {
                return false;
            }
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += need + 1;
    }
    return true;
}

// Returns one part more than there are separators, empty parts included: "a,,b" gives three parts
// and an empty text gives one empty part. The parts are views into `text`, so it must outlive
// them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// An empty text fails, since its single part splits into one number and not two; a trailing '|'
// fails for the same reason.
bool IsPairList(std::string_view text) {
    for (std::string_view part : Split(text, '|')) {
        const auto numbers = Split(part, ',');
        if (numbers.size() != 2 || !IsInt32(numbers[0]) || !IsInt32(numbers[1])) {
            return false;
        }
    }
    return true;
}

// Empty parts are allowed, so an empty field and "3,,5" both pass.
bool IsAbilityText(std::string_view text) {
    for (std::string_view part : Split(text, ',')) {
        if (!part.empty() && !IsInt32(part)) {
            return false;
        }
    }
    return true;
}

bool IsFloatLiteral(std::string_view text) {
    // A plain "5" is refused here, as JSON would read it as an integer.
    if (text.find_first_of(".eE") == std::string_view::npos) {
        return false;
    }
    // With exceptions off, a parse error gives a discarded value. The type check below is still
    // needed: "true" contains an 'e' and is valid JSON. The white-space check is too, because the
    // JSON parser skips blanks around a number.
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    return !value.is_discarded() && value.is_number_float() &&
           text.find_first_of(" \t\r\n") == std::string_view::npos;
}

// An empty text when the field is fine, else what is wrong with it.
std::string CheckField(const TableColumn& column, std::string_view field) {
    if (!IsUtf8(field)) {
        return "is not valid UTF-8";
    }
    // Text cells carry an int16 length, so 32767 is the largest size they can state. It counts
    // bytes, not characters.
    if (field.size() > 32767) {
        return "is longer than 32767 bytes";
    }
    switch (column.kind) {
        case TableColumnKind::Int:
            return IsInt32(field) ? "" : "is not a decimal int32";
        case TableColumnKind::Text:
            return "";
        case TableColumnKind::Float:
            return IsFloatLiteral(field) ? "" : "is not a number written with '.', 'e' or 'E'";
        case TableColumnKind::Pairs:
            return IsPairList(field) ? "" : "is not a pair list like 1,100|730,2";
        case TableColumnKind::Abilities:
            return IsAbilityText(field) ? "" : "is not a comma-separated list of ints";
    }
    return "";
}

std::string HeaderOf(const TableLayout& layout) {
    std::string header;
    for (const TableColumn& column : layout.columns) {
        header += header.empty() ? "" : "\t";
        header += column.name;
    }
    return header;
}

}  // namespace

// Turns the text into rows in one pass and throws at the first problem. The result keeps a pointer
// to `layout`, which must outlive it, but copies the fields, so `text` may go away afterwards.
SourceTable ParseTableSource(const TableLayout& layout, std::string_view text, const std::string& path) {
    SourceTable table{&layout, path, {}};
    bool headerSeen = false;
    std::size_t lineNumber = 0;
    for (std::string_view line : Split(text, '\n')) {
        // Skipped lines are counted too, so the number in an error matches the line an editor
        // shows.
        ++lineNumber;
        // Lets files with CRLF line ends through; otherwise the '\r' would end up in the last
        // field and in the header comparison.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // This also skips the empty part after a final newline. It applies below the header as
        // well, so a row whose first field starts with '#' is taken as a comment.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (!headerSeen) {
            if (line != HeaderOf(layout)) {
                throw CompileError(fmt::format("{}:{}: the header must name the columns \"{}\"", path,
                                               lineNumber, HeaderOf(layout)));
            }
            headerSeen = true;
            continue;
        }
        const auto fields = Split(line, '\t');
        // Must come before the loop, which uses the field index to pick the column.
        if (fields.size() != layout.columns.size()) {
            throw CompileError(fmt::format("{}:{}: {} fields, the table has {} columns", path, lineNumber,
                                           fields.size(), layout.columns.size()));
        }
        std::vector<std::string> row;
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const std::string problem = CheckField(layout.columns[c], fields[c]);
            if (!problem.empty()) {
                throw CompileError(fmt::format("{}:{}: column {} \"{}\" {}", path, lineNumber,
                                               layout.columns[c].name, fields[c], problem));
            }
            row.emplace_back(fields[c]);
        }
        table.rows.push_back(std::move(row));
    }
    // A file with a header and no rows is valid and gives an empty table; one without a header is
    // not.
    if (!headerSeen) {
        throw CompileError(fmt::format("{}: no header line", path));
    }
    return table;
}

// Works in two passes: the first refuses unknown names, the second reads the known tables in
// layout order, so the result does not depend on the order in which the folder is listed.
std::vector<SourceTable> ReadTableSources(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // A misspelt file name would otherwise be passed over silently and its table would be
        // missing from the output.
        if (entry.path().extension() == ".tsv" && FindTableLayout(entry.path().stem().string()) == nullptr) {
            throw CompileError(fmt::format("{}: no table of that name", entry.path().string()));
        }
    }
    // When the folder cannot be opened the iterator starts at its end, so the loop above does
    // nothing and the error shows up here.
    if (ec) {
        throw CompileError(fmt::format("{}: cannot list the folder ({})", folder.string(), ec.message()));
    }
    std::vector<SourceTable> tables;
    for (const TableLayout* each : kTableLayouts) {
        const TableLayout& layout = *each;
        const std::filesystem::path path = folder / (std::string(layout.name) + ".tsv");
        // A table without a source file is left out of the result; it is not added as an empty
        // table.
        if (!std::filesystem::exists(path)) {
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Catches a file that could not be opened. An empty file sets the fail bit on `text` and
        // not on `in`, so it goes on to the parser and fails there for its missing header.
        if (!in) {
            throw CompileError(fmt::format("{}: cannot read the file", path.string()));
        }
        tables.push_back(ParseTableSource(layout, text.str(), path.string()));
    }
    if (tables.empty()) {
        // Compiling nothing would replace good table files with empty ones (a wrong folder, say).
        throw CompileError(
            fmt::format("{}: no table sources (\"<table>.tsv\") in the folder", folder.string()));
    }
    return tables;
}

}  // namespace tablec
