// One bundle file of "Res": its references, its full dependency list and its open state.
//
// States: made (not opened) -> opening (request set) -> opened (isDone, ab set) -> after its last
// reference and 1 s without a new one: closed (isDone false, ab and request none) -> opened again by
// the next load that needs it.
//
// Thread: main thread only. Lifetime: entries are made by ResourceManager and kept in its bundle
// table for the run; dependencies point at entries of the same table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"

class AssetBundleInfo : public std::enable_shared_from_this<AssetBundleInfo> {
public:
    // The bundle's path relative to "Res", lower case, without extension (the key of the table).
    std::string filepath;
    // References on this bundle: those on its own assets plus those on the assets of every bundle
    // that lists it as a dependency.
    std::int32_t referencecount = 0;
    // Every bundle this one needs, directly or not, in manifest order (entries of the same table).
    std::vector<AssetBundleInfo*> dependencies;
    // The pending (or finished) stepwise open, or none.
    std::shared_ptr<engine::AssetBundleCreateRequest> request;
    // The opened bundle, or none.
    std::shared_ptr<engine::AssetBundle> ab;
    // True once the open has finished (also when it failed).
    bool isDone = false;

    // Own isDone and every dependency's IsDone (a dependency cycle is followed once).
    bool IsDone() const;
    // Own part (1 opened, the open's progress while pending, 0 before) plus each dependency's
    // Progress (a dependency cycle is followed once).
    float Progress() const;

    // Drops one reference. At 0 or below a one-shot timer of 1 s on the global table is added; when it
    // fires with the count still at 0 or below, the bundle is closed (unloadres: let go of what was
    // loaded from it at once) and forgotten, the request forgotten, and action (when given) called.
    void UnLoad(bool unloadres, std::function<void()> action);

private:
    bool IsDone(std::vector<const AssetBundleInfo*>& path) const;
    float Progress(std::vector<const AssetBundleInfo*>& path) const;
};
