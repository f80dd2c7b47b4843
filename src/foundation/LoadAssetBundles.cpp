/*
 * Turns resource paths into assets, instances and scene switches, opening one bundle at a time. A
 * load looks up its ResourceInfo, takes a reference and either answers inside the call or hands a
 * completion to StartOrQueue. WaitAndLoad marks the loader busy, and the completion must end with
 * RunNext, which starts the next waiting load or clears the mark. The busy flag and the queue are
 * static, so they are shared state and not per instance. Callers' callbacks run through Guarded,
 * so that one that throws cannot keep RunNext from being reached.
 */
#include "foundation/LoadAssetBundles.h"

#include <exception>

#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include "foundation/AssetsPath.h"
#include "foundation/LoadManager.h"
#include "foundation/ResourceManager.h"

namespace {

// The asset's name in its bundle: the path's file name without directory and extension, lower case.
std::string AssetName(const std::string& path) {
    std::string name = AssetsPath::GetPathWithoutExtension(path);
    std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        // "ui/Main.prefab" becomes "ui/Main", then "Main", and is returned as "main".
        name = name.substr(slash + 1);
    }
    return engine::ToLowerAscii(name);
}

// The scene's name: the file name without directory and extension, case kept.
std::string SceneName(const std::string& path) {
    std::string name = AssetsPath::GetPathWithoutExtension(path);
    std::size_t slash = name.rfind('/');
    // "scene/Start" gives "Start"; a path without a slash is used whole.
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::shared_ptr<engine::Asset> LoadFromBundle(const ResourceInfo& info, const std::string& path,
                                              std::optional<engine::AssetKind> kind) {
    // A bundle that did not open gives no asset, which callers pass on as a null result.
    if (!info.abinfo || !info.abinfo->ab) {
        return nullptr;
    }
    std::string name = AssetName(path);
    return kind ? info.abinfo->ab->LoadAsset(name, *kind) : info.abinfo->ab->LoadAsset(name);
}

bool OfKind(const std::shared_ptr<engine::Asset>& asset, std::optional<engine::AssetKind> kind) {
    // A missing asset fits no kind; without a requested kind, whatever asset is there fits.
    return asset && (!kind || asset->Kind() == *kind);
}

// Runs a caller's callback; a failure is logged once and does not stop the loader.
void Guarded(const char* what, const std::string& path, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(what) + " callback failed for " + path + ": " + e.what());
    } catch (...) {
        engine::Log::Error(std::string(what) + " callback failed for " + path);
    }
}

}  // namespace

LoadAssetBundles::~LoadAssetBundles() {
    // The check leaves a loader installed since then in place.
    if (LoadManager::LoadAsset() == this) {
        LoadManager::SetLoadAsset(nullptr);
    }
}

void LoadAssetBundles::Awake() {
    engine::InstallBundleSceneResolver();
}

void LoadAssetBundles::OnDestroy() {
    // Queued starts refer to this loader: they go with it.
    m_q.clear();
    m_IsLoading = false;
    // With no requests left, a RunNext loop under way has nothing more to start.
    m_NextRequests = 0;
    if (LoadManager::LoadAsset() == this) {
        LoadManager::SetLoadAsset(nullptr);
    }
}

void LoadAssetBundles::LoadInstance(const std::string& filename, InstanceAction action) {
    LoadInstance(filename, std::move(action), nullptr);
}

void LoadAssetBundles::LoadInstance(const std::string& filename, InstanceAction action,
                                    ProgressAction progress) {
    LoadAssetProgress(
        filename, engine::AssetKind::Template,
        [filename, action = std::move(action)](std::shared_ptr<engine::Asset> asset) {
            // The cast yields null both for a missing asset and for one of another type, so both
            // end in the -1 answer.
            auto source = std::dynamic_pointer_cast<engine::Template>(asset);
            if (!source) {
                if (action) {
                    action(-1, filename, nullptr);
                }
                return;
            }
            // The object is created even when there is no `action` to receive it.
            engine::GameObject* instance = engine::InstantiateTemplate(*source);
            if (action) {
                action(instance->InstanceId(), filename, instance);
            }
        },
        std::move(progress));
}

void LoadAssetBundles::LoadAssetProgress(const std::string& filename, std::optional<engine::AssetKind> kind,
                                         AssetAction action, ProgressAction progress) {
    LoadAsset(filename, kind, std::move(action), std::move(progress));
}

void LoadAssetBundles::LoadScene(const std::string& filename, std::function<void()> action,
                                 ProgressAction progress) {
    LoadSceneAsset(filename, std::move(action), std::move(progress));
}

void LoadAssetBundles::ReleaseRef(const std::string& filename, bool unloadres) {
    if (filename.empty()) {
        engine::Log::Error("The filename to remove is null");
        return;
    }
    ResourceManager::UnLoadResourceInfo(filename, unloadres);
}

void LoadAssetBundles::LoadAsset(const std::string& path, std::optional<engine::AssetKind> kind,
                                 AssetAction action, ProgressAction progress) {
    // `deliver` refers to `action` and `path` by reference, so it serves only answers given before
    // this function returns. The deferred path moves `action` into its completion and must not use
    // `deliver` afterwards.
    auto deliver = [&action, &path](std::shared_ptr<engine::Asset> asset) {
        if (action) {
            Guarded("load", path, [&] { action(std::move(asset)); });
        }
    };
    if (path.empty()) {
        engine::Log::Error("load asset path = null");
        deliver(nullptr);
        return;
    }
    std::shared_ptr<ResourceInfo> info = ResourceManager::GetResourceInfo(path);
    if (!info) {
        deliver(nullptr);
        return;
    }
    // From here on the load holds a reference, even when it ends up delivering null; the two exits
    // above take none.
    ResourceManager::AddResourceInfoRef(*info);
    // An asset already taken from the bundle is reused. If it is of another kind the caller gets
    // null, and the bundle is not asked again.
    if (info->obj) {
        deliver(OfKind(info->obj, kind) ? info->obj : nullptr);
        return;
    }
    if (!info->IsDone()) {
        // The completion owns a share of `info` and copies of the path and kind, because it may
        // run long after this call has returned.
        auto completion = [this, info, path, kind, action = std::move(action)]() {
            std::shared_ptr<engine::Asset> asset;
            if (info->abinfo && info->abinfo->ab) {
                info->obj = LoadFromBundle(*info, path, kind);
                asset = info->obj;
            }
            if (action) {
                Guarded("load", path, [&] { action(std::move(asset)); });
            }
            // Comes after the callback on purpose: the loader still counts as busy while the
            // callback runs, so a load it makes for an unopened bundle joins the end of the queue
            // and does not overtake those waiting.
            RunNext();
        };
        StartOrQueue(info, std::move(completion), std::move(progress));
        return;
    }
    // The bundle is open but this asset has not been taken from it yet. `progress` is not called
    // on this path.
    info->obj = LoadFromBundle(*info, path, kind);
    deliver(info->obj);
}

void LoadAssetBundles::LoadSceneAsset(const std::string& filename, std::function<void()> action,
                                      ProgressAction progress) {
    if (filename.empty()) {
        engine::Log::Error("load asset path = null");
        // An empty name still runs `action`, though no scene was switched to; an unknown name
        // further down does not.
        if (action) {
            Guarded("scene", filename, action);
        }
        return;
    }
    std::shared_ptr<ResourceInfo> info = ResourceManager::GetResourceInfo(filename);
    if (!info) {
        return;  // no bundle (logged by the index); no scene to switch to
    }
    ResourceManager::AddResourceInfoRef(*info);
    if (info->IsDone()) {
        engine::SceneManager::LoadScene(SceneName(filename));
        if (action) {
            Guarded("scene", filename, action);
        }
        return;
    }
    auto completion = [this, info, filename, action = std::move(action)]() {
        const auto& bundle = info->abinfo ? info->abinfo->ab : nullptr;
        if (bundle && bundle->IsStreamedSceneAssetBundle()) {
            if (action) {
                engine::SceneManager::LoadScene(SceneName(filename));
                Guarded("scene", filename, action);
            }
        } else {
            // `action` is not run in this case, but RunNext below still lets the queue go on.
            engine::Log::Error("load scene failed, its bundle did not open as a scene bundle: " + filename);
        }
        RunNext();
    };
    StartOrQueue(info, std::move(completion), std::move(progress));
}

void LoadAssetBundles::StartOrQueue(std::shared_ptr<ResourceInfo> info, std::function<void()> completion,
                                    ProgressAction progress) {
    if (m_IsLoading) {
        // The lambda is mutable so that it can move its captures into WaitAndLoad; each queued
        // start is therefore good for one run.
        m_q.push_back([this, info = std::move(info), completion = std::move(completion),
                       progress = std::move(progress)]() mutable {
            WaitAndLoad(std::move(info), std::move(completion), std::move(progress));
        });
        return;
    }
    WaitAndLoad(std::move(info), std::move(completion), std::move(progress));
}

void LoadAssetBundles::WaitAndLoad(std::shared_ptr<ResourceInfo> info, std::function<void()> completion,
                                   ProgressAction progress) {
    // Must be set before the open starts. The completion can run inside that call and clear the
    // flag through RunNext; setting it afterwards would leave the loader busy with no completion
    // left to clear it.
    m_IsLoading = true;
    ResourceManager::LoadAsset(*info->abinfo, *this, std::move(completion));
    if (progress) {
        // Called once, right after the start, with the progress at that moment. When the open
        // completes inside the call, this comes after the completion.
        Guarded("progress", info->filename, [&] { progress(info->Progress()); });
    }
}

void LoadAssetBundles::RunNext() {
    // A start may complete inside the call and come back here: run such chains as a loop, not as
    // ever deeper calls.
    ++m_NextRequests;
    // A nested call only leaves its request in the counter; the outer loop picks it up.
    if (m_InRunNext) {
        return;
    }
    m_InRunNext = true;
    // Suppose A and B wait. The first request starts A; if A completes at once, its nested call
    // raises the counter from 0 to 1 and the loop starts B. If B needs a later frame, the counter
    // stays 0 and the loop ends, with the flag still set until B completes.
    while (m_NextRequests > 0) {
        --m_NextRequests;
        if (m_q.empty()) {
            m_IsLoading = false;
            continue;
        }
        // Taken off the queue before it runs, since a start can itself add to the queue or clear
        // it.
        auto start = std::move(m_q.front());
        m_q.pop_front();
        Guarded("queued load", "", start);
    }
    m_InRunNext = false;
}
