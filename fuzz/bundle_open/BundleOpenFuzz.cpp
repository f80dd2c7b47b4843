// Opens arbitrary bytes as a bundle file, loads every asset it lists, and reads arbitrary bytes as a
// manifest.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = [] {
        engine::Log::SetConsoleOutput(false);
        return true;
    }();
    (void)quiet;
    std::string error;
    // Takes a copy of the input, so the bundle does not depend on the fuzzer's buffer.
    auto bundle = engine::AssetBundle::LoadFromMemory(std::vector<std::uint8_t>(data, data + size), &error);
    if (bundle) {
        for (const auto& entry : bundle->Entries()) {
            bundle->LoadAsset(entry.name, entry.kind);
        }
        if (auto manifest =
                bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::kObjectName)) {
            // The manifest's own names are fed back into it, so the dependency lookup meets
            // whatever names the input holds.
            for (const auto& name : manifest->GetAllAssetBundles()) {
                manifest->GetAllDependencies(name);
            }
        }
        // Comes last, after the assets and the manifest have been used.
        bundle->Unload(true);
    }
    // The same bytes also go straight to the manifest parser, so it is reached even when they do
    // not open as a bundle.
    auto manifest = engine::AssetBundleManifest::Parse(
        std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (manifest) {
        manifest->GetAllAssetBundles();
    }
    return 0;
}
