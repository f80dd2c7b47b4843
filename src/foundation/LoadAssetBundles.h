// The installed asset loader: a scene component (placed by the start-up on its own kept object) that
// loads assets and scenes from the bundles of "Res" through ResourceManager.
//
// One bundle open (with its dependencies) runs at a time; every other load that needs an unopened
// bundle waits in a first-in first-out queue and runs when the open before it has completed. A load
// whose asset or bundle is already at hand never waits, even while an open runs: its callback runs
// inside the call. A callback that throws is logged and the queue still goes on.
//
// Thread: main thread only. Lifetime: one instance for the run; destroying it drops the queue.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"

#include "foundation/ILoadAsset.h"
#include "foundation/ResourceInfo.h"

class LoadAssetBundles : public engine::Component, public ILoadAsset {
public:
    LoadAssetBundles() = default;
    ~LoadAssetBundles() override;

    using ILoadAsset::LoadAssetProgress;
    void LoadInstance(const std::string& filename, InstanceAction action) override;
    void LoadInstance(const std::string& filename, InstanceAction action, ProgressAction progress) override;
    void LoadAssetProgress(const std::string& filename, std::optional<engine::AssetKind> kind,
                           AssetAction action, ProgressAction progress) override;
    void LoadScene(const std::string& filename, std::function<void()> action,
                   ProgressAction progress) override;
    // An empty filename logs "The filename to remove is null"; otherwise
    // ResourceManager::UnLoadResourceInfo(filename, unloadres).
    void ReleaseRef(const std::string& filename, bool unloadres) override;

    // True while a bundle open runs (shared by all instances).
    static bool IsLoading() { return m_IsLoading; }
    // Deferred load starts waiting for the running open.
    static std::size_t QueueLength() { return m_q.size(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void LoadAsset(const std::string& path, std::optional<engine::AssetKind> kind, AssetAction action,
                   ProgressAction progress);
    void LoadSceneAsset(const std::string& filename, std::function<void()> action, ProgressAction progress);
    void WaitAndLoad(std::shared_ptr<ResourceInfo> info, std::function<void()> completion,
                     ProgressAction progress);
    void StartOrQueue(std::shared_ptr<ResourceInfo> info, std::function<void()> completion,
                      ProgressAction progress);
    // Runs the next queued start, or goes idle when the queue is empty.
    void RunNext();

    static inline bool m_IsLoading = false;
    static inline std::deque<std::function<void()>> m_q;
    static inline int m_NextRequests = 0;
    static inline bool m_InRunNext = false;
};
