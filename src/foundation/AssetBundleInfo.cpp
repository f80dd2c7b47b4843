/*
 * Tracks whether an asset bundle and its dependencies are loaded, and releases it by reference
 * count. IsDone and Progress recurse through the dependencies with a path of the bundles being
 * visited, which ends cycles.
 */
#include "foundation/AssetBundleInfo.h"

#include <algorithm>

#include "foundation/GlobalManager.h"

namespace {

bool OnPath(const std::vector<const AssetBundleInfo*>& path, const AssetBundleInfo* info) {
    return std::find(path.begin(), path.end(), info) != path.end();
}

}  // namespace

bool AssetBundleInfo::IsDone() const {
    std::vector<const AssetBundleInfo*> path;
    return IsDone(path);
}

bool AssetBundleInfo::IsDone(std::vector<const AssetBundleInfo*>& path) const {
    path.push_back(this);
    bool done = true;
    for (const AssetBundleInfo* dep : dependencies) {
        // With A and B depending on each other, A asks B, and B reads only A's flag.
        if (OnPath(path, dep)) {
            done = done && dep->isDone;  // a cycle: the bundle's own flag only
        } else if (!dep->IsDone(path)) {
            done = false;
            break;
        }
    }
    path.pop_back();
    return done && isDone;
}

float AssetBundleInfo::Progress() const {
    std::vector<const AssetBundleInfo*> path;
    return Progress(path);
}

// A sum, not an average: a loaded bundle with two loaded dependencies gives 3. One reached by two
// branches counts twice, as the path holds ancestors only.
float AssetBundleInfo::Progress(std::vector<const AssetBundleInfo*>& path) const {
    float own = 0.0f;
    if (ab) {
        own = 1.0f;
    } else if (request) {
        own = request->Progress();
    }
    path.push_back(this);
    float total = own;
    for (const AssetBundleInfo* dep : dependencies) {
        if (!OnPath(path, dep)) {
            total += dep->Progress(path);
        }
    }
    path.pop_back();
    return total;
}

void AssetBundleInfo::UnLoad(bool unloadres, std::function<void()> action) {
    --referencecount;
    if (referencecount > 0) {
        return;
    }
    std::weak_ptr<AssetBundleInfo> weak = weak_from_this();
    GlobalManager::TimerOne().Add(1.0f, [weak, unloadres, action = std::move(action)]() {
        auto self = weak.lock();
        // The release runs later on a timer, so the bundle may be gone or in use again by now;
        // then action is not called.
        if (!self || self->referencecount > 0) {
            return;
        }
        self->isDone = false;
        if (self->ab) {
            self->ab->Unload(unloadres);
            self->ab.reset();
        }
        self->request.reset();
        if (action) {
            action();
        }
    });
}
