// Read access to one bundle file: a zip archive (libzip) held in memory.
//
// Bundle files are outside input (downloaded, unpacked from a package): every entry name is checked
// (relative, '/'-separated, no "..", no backslash, no absolute or drive path, no duplicate) and every
// size is bounded before anything is allocated, so a damaged or hostile file gives a clear error and
// never reads or allocates past what it holds.
//
// Thread: one archive is used by one thread at a time (the main thread in the client).
// Lifetime: the archive owns its bytes; entries read from it are copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SafePath.h"  // IsSafeEntryName, the entry-name check

namespace engine {

// Bounds applied to every bundle file.
struct BundleLimits {
    static constexpr std::size_t kMaxFileBytes = 256u << 20;  // a whole bundle file
    static constexpr std::size_t kMaxEntryBytes = 64u << 20;  // one entry, uncompressed
    static constexpr std::size_t kMaxEntries = 65536;         // entries in one archive
};

class BundleArchive {
public:
    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    // Opens an archive from bytes (taken over). Returns none and sets *error (when given) on a damaged
    // archive, an unsafe or duplicate entry name, or a size past BundleLimits.
    static std::unique_ptr<BundleArchive> OpenMemory(std::vector<std::uint8_t> bytes, std::string* error);

    // Reads a whole file (at most BundleLimits::kMaxFileBytes) into memory and opens it.
    static std::unique_ptr<BundleArchive> OpenFile(const std::string& path, std::string* error);

    // Entry names in archive order.
    const std::vector<std::string>& EntryNames() const { return m_Names; }
    bool Has(std::string_view name) const;

    // The uncompressed bytes of an entry; none (and *error) when missing, too large or damaged
    // (checksum mismatch, short data).
    std::optional<std::vector<std::uint8_t>> Read(std::string_view name, std::string* error) const;

private:
    struct Zip;
    BundleArchive(std::vector<std::uint8_t> bytes, std::unique_ptr<Zip> zip);

    std::vector<std::uint8_t> m_Bytes;
    std::unique_ptr<Zip> m_Zip;
    std::vector<std::string> m_Names;
};

// Reads a whole file into memory, refusing files larger than maxBytes. None (and *error) on failure.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, std::size_t maxBytes,
                                                       std::string* error);

}  // namespace engine
