/*
 * Screens an entry name with whole-string and per-byte checks, then walks its '/'-separated
 * components.
 */
#include "engine/core/SafePath.h"

namespace engine {

bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.size() > 1024 || name.front() == '/') {
        return false;
    }
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    if (name.size() >= 2 && name[1] == ':') {
        return false;  // a drive path such as C:x
    }
    std::size_t start = 0;
    // The <= lets the walk reach the empty part after a trailing slash: for "a/", start becomes 2,
    // equal to the size, and the name is refused.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace engine
