// Writing a zip archive of files, each entry deflated and, with a password, encrypted (AES-256 by
// default; traditional PKWARE for tools that read nothing else). The bundler packs the asset
// archive with it; tests and benchmarks make fixtures with it.
//
// The archive is written to "<path>.part" and renamed over path once complete. Entry names are
// written as given (a test may write a hostile name on purpose); the bundler passes checked names.
//
// Thread: any thread; calls share no state.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::zip {

enum class ZipEncryption { Aes256, TraditionalPkware };

struct ZipInput {
    std::string name;                 // entry name in the archive
    std::vector<std::uint8_t> bytes;  // entry contents
};

// Writes the entries in order. False, and *error, on failure (nothing is left at path then).
bool WriteZip(const std::string& path, const std::vector<ZipInput>& entries, const std::string& password,
              std::string* error, ZipEncryption encryption = ZipEncryption::Aes256);

}  // namespace platform::zip
