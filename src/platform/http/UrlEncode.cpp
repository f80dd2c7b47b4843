/*
 * Encodes values into URL text and takes a file name back out of a URL. UrlEncode does the byte
 * work for BuildQuery and EncodePath, which add the separators themselves so that those stay
 * unencoded; PercentDecode serves LastPathSegment alone.
 */
#include "platform/http/UrlEncode.h"

namespace platform::http {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Malformed escapes are kept as they stand: "%41" gives "A", while "%4G" and a trailing "%4" pass
// through unchanged. A '+' is not turned into a space.
std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Without the unsigned cast, a byte above 0x7F could be negative and index outside kHex.
        // Byte 0xC3 gives "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string BuildQuery(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Testing out is enough to find the first field, since even an empty name and value add
        // "=".
        if (!out.empty())
            out.push_back('&');
        out += UrlEncode(name);
        out.push_back('=');
        out += UrlEncode(value);
    }
    return out;
}

std::string EncodePath(std::string_view relativePath) {
    std::string out;
    std::size_t start = 0;
    // Empty segments survive: "a//b/" comes back as "a//b/", its last round adding an empty
    // segment.
    while (true) {
        const std::size_t slash = relativePath.find('/', start);
        const std::string_view segment = relativePath.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        out += UrlEncode(segment);
        if (slash == std::string_view::npos)
            break;
        out.push_back('/');
        start = slash + 1;
    }
    return out;
}

std::string LastPathSegment(std::string_view url) {
    const std::size_t cut = url.find_first_of("?#");
    std::string_view path = url.substr(0, cut);
    const std::size_t scheme = path.find("://");
    if (scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        const std::size_t firstSlash = path.find('/');
        path = firstSlash == std::string_view::npos ? std::string_view() : path.substr(firstSlash);
    }
    const std::size_t slash = path.rfind('/');
    // Decoding comes after the split, so "%2F" does not separate segments, yet the result may
    // contain a '/'.
    return PercentDecode(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace platform::http
