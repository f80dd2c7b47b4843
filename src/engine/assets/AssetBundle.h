// Bundles: one archive file holding named assets, opened synchronously or in steps, found by name
// without regard to case, and unloaded when no longer needed.
//
// Archive layout (written by tools/bundler): an entry "index.json"
//   {"format": 1, "bundle": "prefabs/ui/common", "scene": false,
//    "assets": [{"name": "TipsUI", "kind": "template", "entry": "assets/TipsUI.prefab"}, ...]}
// and one entry per asset. A scene bundle ("scene": true) holds scenes only.
//
// The manifest bundle "AssetBundle" holds one asset "AssetBundleManifest" (kind "manifest"):
//   {"bundles": {"<bundle>": ["<every bundle it needs, directly or not>", ...], ...}}
//
// Thread: main thread only (opening, loading, unloading and the open-bundle list).
// Ownership: bundles are shared; the list of open bundles holds each until Unload. Assets loaded
// from a bundle are shared too and outlive the bundle for as long as someone holds them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/BundleArchive.h"
#include "engine/assets/Template.h"

namespace engine {

class AssetBundleManifest;

// One asset listed by a bundle's index.
struct BundleEntry {
    std::string name;  // case kept
    AssetKind kind;
    std::string entry;  // archive entry holding its bytes
};

class AssetBundle {
public:
    static constexpr const char* kIndexEntry = "index.json";
    static constexpr int kFormat = 1;

    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // Opens a bundle now. None (and *error) when the file is missing or damaged, its index is bad, or a
    // bundle of the same name is already open. An opened bundle joins the open-bundle list.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string* error);
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<std::uint8_t> bytes, std::string* error);

    // The bundles open now, in opening order.
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    // The open bundle of that name (case ignored), or none.
    static std::shared_ptr<AssetBundle> FindLoaded(std::string_view name);
    // The scene of that name in an open scene bundle (case ignored), or none.
    static std::shared_ptr<SceneAsset> FindScene(std::string_view name);
    // Resolves {"bundle": b, "name": n, "kind": k} against the open bundles. None when the bundle is
    // not open, the asset is missing or the reference is malformed.
    static std::shared_ptr<Asset> ResolveReference(const nlohmann::json& reference);

    // Lets go of every asset that an open bundle keeps but nobody else holds any more (the screen
    // manager asks for this after closing a screen). Returns how many were let go; a later load of
    // such an asset decodes it again.
    static std::size_t UnloadUnusedAssets();

    // The bundle's name as written by the bundler (lower case, '/'-separated, no extension).
    const std::string& Name() const { return m_Name; }
    bool IsStreamedSceneAssetBundle() const { return m_IsScene; }
    const std::vector<BundleEntry>& Entries() const { return m_Entries; }
    bool Contains(std::string_view name) const;
    bool IsUnloaded() const { return m_Archive == nullptr; }

    // Loads (or returns the already loaded) asset of that name, case ignored: of the given kind, or of
    // any kind (the first listed). None when missing, of another kind, undecodable (logged) or when the
    // bundle has been unloaded.
    std::shared_ptr<Asset> LoadAsset(std::string_view name);
    std::shared_ptr<Asset> LoadAsset(std::string_view name, AssetKind kind);
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::static_pointer_cast<T>(LoadAsset(name, T::kKind));
    }

    // Closes the bundle and leaves the open-bundle list. With unloadAllLoadedObjects the bundle also
    // lets go of every asset loaded from it at once; without, the loaded assets stay with it until the
    // bundle object itself goes. Either way an asset that a holder still uses stays valid.
    void Unload(bool unloadAllLoadedObjects);

private:
    AssetBundle() = default;
    static std::shared_ptr<AssetBundle> Open(std::unique_ptr<BundleArchive> archive, std::string* error);
    const BundleEntry* Find(std::string_view name, std::optional<AssetKind> kind) const;
    std::shared_ptr<Asset> Decode(const BundleEntry& entry);

    std::string m_Name;
    bool m_IsScene = false;
    std::vector<BundleEntry> m_Entries;
    std::unique_ptr<BundleArchive> m_Archive;
    std::map<const BundleEntry*, std::shared_ptr<Asset>> m_Loaded;
};

// An open in steps, advanced once per frame by its owner through Advance(): the first step reads the
// file, the second opens the archive and its index. Main thread only.
class AssetBundleCreateRequest {
public:
    explicit AssetBundleCreateRequest(std::string path) : m_Path(std::move(path)) {}

    // Runs the next step; nothing once done. A failed step finishes the request without a bundle and
    // logs the reason once.
    void Advance();
    bool IsDone() const { return m_Step >= 2; }
    // 0 before the first step, 0.5 after reading, 1 when done.
    float Progress() const { return IsDone() ? 1.0f : m_Step * 0.5f; }
    // The opened bundle once done; none while pending or when the open failed.
    const std::shared_ptr<AssetBundle>& GetAssetBundle() const { return m_Bundle; }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
    int m_Step = 0;
    std::vector<std::uint8_t> m_Bytes;
    std::shared_ptr<AssetBundle> m_Bundle;
};

// Starts a stepwise open of a bundle file (nothing is read before the first Advance).
std::shared_ptr<AssetBundleCreateRequest> LoadAssetBundleFromFileAsync(const std::string& path);

// The dependency lists of every bundle, read from the manifest bundle.
class AssetBundleManifest final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Manifest;
    static constexpr const char* kObjectName = "AssetBundleManifest";

    // Parses the manifest form above. None (and *error) when malformed (names are checked and
    // lower-cased; a bundle may list itself or form a cycle: the lists are kept as written).
    static std::shared_ptr<AssetBundleManifest> Parse(std::string_view text, std::string* error);

    // Every bundle that bundle needs, in manifest order; empty when unknown. Case ignored.
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const;
    std::vector<std::string> GetAllAssetBundles() const;

private:
    AssetBundleManifest() : Asset(kObjectName, AssetKind::Manifest) {}
    std::vector<std::pair<std::string, std::vector<std::string>>> m_Bundles;
};

// Lower-cases ASCII letters (asset paths and names compare that way).
std::string ToLowerAscii(std::string_view text);

}  // namespace engine
