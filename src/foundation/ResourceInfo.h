// One asset in use: its resource path, its references, the loaded asset and its bundle.
//
// Thread: main thread only. Lifetime: made by ResourceManager on the first load of a path and dropped
// from its table when the count reaches 0 (shared, so a pending callback may still hold it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"

class AssetBundleInfo;

class ResourceInfo {
public:
    // The resource path in lower case (the key of the asset table).
    std::string filename;
    // The references taken on this asset.
    std::int32_t refrencecount = 0;
    // The loaded asset, or none before it is loaded and after the entry is dropped.
    std::shared_ptr<engine::Asset> obj;
    // The bundle holding it (an entry of ResourceManager's bundle table, kept for the run).
    AssetBundleInfo* abinfo = nullptr;

    // Its bundle's IsDone; false without a bundle.
    bool IsDone() const;
    // Its bundle's Progress; 0 without a bundle.
    float Progress() const;
};
