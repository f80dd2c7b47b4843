/*
 * Parses the small text formats that table cells hold: pair lists and comma lists of integers.
 * Both list parsers cut the text with SplitEach and pass the pieces to ParseInt32, which accepts
 * only a complete number. A bad piece is logged and left out, so it costs only itself and the
 * others keep their order.
 */
#include "data/DataBase.h"

#include <charconv>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Calls `part` for each piece of `text` between separators, empty pieces included.
template <class Fn>
void SplitEach(std::string_view text, char separator, Fn&& part) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            // With no separator left, the rest is the last piece: empty text yields one empty
            // piece, and "1|" yields "1" and an empty one.
            part(text.substr(start));
            return;
        }
        part(text.substr(start, end - start));
        start = end + 1;
    }
}

// Returns the first two pieces of a pair, false when there is no comma.
bool FirstTwo(std::string_view part, std::string_view& first, std::string_view& second) {
    const std::size_t comma = part.find(',');
    if (comma == std::string_view::npos) {
        return false;
    }
    first = part.substr(0, comma);
    second = part.substr(comma + 1);
    // Cuts at a second comma, so "1,100,5" gives 1 and 100; without one, npos keeps the whole
    // rest.
    second = second.substr(0, second.find(','));
    return true;
}

}  // namespace

bool DataBase::ParseInt32(std::string_view text, std::int32_t& value) {
    text = Trim(text);
    // from_chars takes a minus but no plus, so the plus is dropped here. "+-5" needs its own
    // refusal, as the remaining "-5" would parse.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return false;
        }
    }
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The ptr test rejects trailing characters: "12x" stops before the x and returns false, though
    // value already holds 12.
    return ec == std::errc() && ptr == end;
}

std::vector<PropertyData> DataBase::StrToList(std::string_view text) {
    std::vector<PropertyData> list;
    std::size_t bad = 0;
    std::string firstBad;
    SplitEach(text, '|', [&](std::string_view part) {
        std::string_view first;
        std::string_view second;
        std::int32_t type = 0;
        std::int32_t value = 0;
        if (FirstTwo(part, first, second) && ParseInt32(first, type) && ParseInt32(second, value)) {
            list.emplace_back(type, value);
            return;
        }
        if (bad++ == 0) {
            firstBad = part;
        }
    });
    if (bad > 0) {
        engine::Log::Error(
            fmt::format("malformed pair list \"{}\": {} bad part(s), first \"{}\"; kept {} pair(s)", text,
                        bad, firstBad, list.size()));
    }
    return list;
}

std::vector<std::int32_t> DataBase::StrToAbilityList(std::string_view text) {
    std::vector<std::int32_t> list;
    SplitEach(text, ',', [&](std::string_view part) {
        // A doubled comma is passed over silently, while a part made of spaces is logged.
        if (part.empty()) {
            return;
        }
        std::int32_t kind = 0;
        if (ParseInt32(part, kind)) {
            list.push_back(kind);
        } else {
            engine::Log::Error(fmt::format("malformed ability text \"{}\": skipped \"{}\"", text, part));
        }
    });
    return list;
}
