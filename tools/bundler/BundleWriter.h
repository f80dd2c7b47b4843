// Writes bundle files in the engine's archive layout (see engine/assets/AssetBundle.h).
//
// Files are written to a temporary name beside the target and renamed over it, so a failed run never
// leaves half a bundle. Entry times are fixed, so the same content gives the same bytes.
// Thread: any thread; calls share no state.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"

namespace bundler {

// One asset of a bundle being written.
struct AssetInput {
    std::string name;  // asset name, case kept
    engine::AssetKind kind;
    std::string entry;  // archive entry name (checked: relative, no "..", no backslash)
    std::vector<std::uint8_t> bytes;
};

// Writes one bundle file at path (parent folders created). Returns false and sets *error on failure.
bool WriteBundle(const std::string& path, const std::string& bundleName, bool isScene,
                 const std::vector<AssetInput>& assets, std::string* error);

// Writes the manifest bundle "AssetBundle" into outDir from each bundle's full dependency list.
bool WriteManifest(const std::string& outDir,
                   const std::vector<std::pair<std::string, std::vector<std::string>>>& dependencies,
                   std::string* error);

// Writes raw entries as a zip archive (no index; for tests of damaged bundles).
bool WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries,
              std::string* error);

}  // namespace bundler
