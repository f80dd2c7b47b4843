/*
 * Converts between UTF-8 bytes and code points, and counts UTF-16 units by decoding first. The
 * decoder checks each sequence against the well-formed byte ranges as it gathers bits, and the
 * encoder picks one to four bytes by the size of the value. Both put U+FFFD in place of what they
 * cannot represent.
 */
#include "engine/core/Utf8.h"

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    // Each code point uses at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;  // allowed range of the second byte (well-formed sequences)
        unsigned char high = 0xBF;
        // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F
            // would encode a surrogate.
            if (c == 0xE0)
                low = 0xA0;
            if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F
            // would pass U+10FFFF.
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits; each further byte adds six. E2 82 AC goes 0x2, 0x82,
        // 0x20AC.
        char32_t cp = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        int taken = 1;
        for (; taken < length && i + static_cast<std::size_t>(taken) < n; ++taken) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(taken)]);
            const bool ok = taken == 1 ? (next >= low && next <= high) : IsContinuation(next);
            if (!ok)
                break;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(taken == length ? cp : kReplacement);
        // Skips just the accepted bytes, so the one that broke the sequence is decoded afresh: E2
        // 82 41 gives U+FFFD, then 'A'.
        i += static_cast<std::size_t>(taken);
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string EncodeUtf8(const std::vector<char32_t>& codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints)
        AppendUtf8(out, cp);
    return out;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (char32_t cp : DecodeUtf8(text))
        units += Utf16Units(cp);
    return units;
}

}  // namespace engine
