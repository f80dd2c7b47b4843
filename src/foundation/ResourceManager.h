// The bundle index: resource paths to bundles, the manifest, bundle opening with dependencies, and the
// reference counts per asset and per bundle with the delayed close of unreferenced bundles.
//
// Paths are case-insensitive: every path is lower-cased. A path maps to the bundle file
// SaveResPath + "/" + (path without extension) when that file exists, else to the bundle of its
// folder (SaveResPath + "/" + (folder without extension)), else to none.
//
// Thread: main thread only, no locks. Lifetime: static tables for the run; bundle entries are never
// removed (only their opened bundle is let go), asset entries live while their count is above 0.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Component.h"

#include "foundation/AssetBundleInfo.h"
#include "foundation/ResourceInfo.h"

class ResourceManager {
public:
    ResourceManager() = delete;

    // The asset entry for a resource path, made on first request. None when no bundle holds the path
    // (logged as "assetbundlefile name == " + name unless the name contains "lua"); such an entry is
    // not kept. A path that is not a safe relative path (engine::IsSafeEntryName: "..", a leading
    // '/', a backslash, a drive letter, ...) is refused and logged before any file is looked at.
    static std::shared_ptr<ResourceInfo> GetResourceInfo(std::string_view name);
    // The bundle entry, made on first request with its dependency list. The entry is stored before
    // its dependencies are looked up, so a manifest cycle ends instead of recursing.
    static AssetBundleInfo* GetAssetBundleInfo(std::string_view filepath);
    static std::vector<AssetBundleInfo*> GetAssetBundleInfoDependencies(AssetBundleInfo& info);
    // Opens SaveResPath + "/AssetBundle" and keeps its "AssetBundleManifest" for the run. Tried once:
    // a missing or damaged manifest is logged and every bundle then has no dependencies.
    static void LoadManifest();

    // Opens info's dependencies and then info, one entry at a time, as a per-frame task on host (the
    // installed loader), then calls loaded. An entry that has an opened bundle or a request is skipped.
    // When the task cannot start (host inactive) the failure is logged and loaded is called at once.
    static void LoadAsset(AssetBundleInfo& info, engine::Component& host, std::function<void()> loaded);

    // One reference more on the asset, each bundle of its bundle's dependencies and the bundle.
    static void AddResourceInfoRef(ResourceInfo& info);
    // One reference less on the asset of that path (case ignored) and on its bundles; nothing when the
    // path has no entry. unloadres: a bundle closed by this lets go of what was loaded from it.
    static void UnLoadResourceInfo(std::string_view filename, bool unloadres);

    // The tables (for the loader and tests).
    static std::map<std::string, std::shared_ptr<ResourceInfo>>& ResourceInfoDic();
    static std::map<std::string, std::shared_ptr<AssetBundleInfo>>& AssetBundleInfoDic();
    static const std::shared_ptr<engine::AssetBundleManifest>& Manifest();

    // Forgets every entry and the manifest, unloading the open bundles (tests).
    static void Reset();
};
