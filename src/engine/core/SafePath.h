// The one check for relative paths that come from outside (archive entries, bundle entries, names
// of a downloaded checksum list, resource paths built from table values) before they are joined to
// a folder.
//
// Thread: any thread (pure).
#pragma once

#include <string_view>

namespace engine {

// True when name may be joined to a folder without leaving it: not empty, at most 1024 bytes,
// relative, '/'-separated, without "." or ".." components, empty components, backslashes, drive
// letters ("C:x"), NUL or other control characters (below 0x20, and 0x7F).
bool IsSafeEntryName(std::string_view name);

}  // namespace engine
