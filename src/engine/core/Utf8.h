// UTF-8 helpers: code points of a text, and its length in UTF-16 units (the unit in which the
// client counts string lengths, as the original platform did).
//
// Invalid input never fails: each maximal invalid subpart decodes as U+FFFD. Pure functions, any
// thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::vector<char32_t> DecodeUtf8(std::string_view text);
// Appends the UTF-8 form of a code point (surrogates and values above U+10FFFF become U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);
std::string EncodeUtf8(const std::vector<char32_t>& codePoints);
// UTF-16 units of one code point (2 above U+FFFF, else 1) and of a whole text.
inline std::size_t Utf16Units(char32_t codePoint) {
    return codePoint > 0xFFFF ? 2 : 1;
}
std::size_t Utf16Length(std::string_view text);

}  // namespace engine
