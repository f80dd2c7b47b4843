/*
 * Turns resource paths into bundle entries, opens those bundles over several frames and counts who
 * uses them. A lookup makes an asset entry, which leads to its bundle entry and, through the
 * manifest, to the entries of its dependencies. Opening runs as a task on a host component and
 * writes its result into the bundle entry. References are added and removed in matching sets, so
 * each addition needs exactly one removal. All of this works on one set of static tables.
 */
#include "foundation/ResourceManager.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SafePath.h"

#include "foundation/AssetsPath.h"

namespace {

namespace fs = std::filesystem;

struct Tables {
    std::map<std::string, std::shared_ptr<ResourceInfo>> assets;
    std::map<std::string, std::shared_ptr<AssetBundleInfo>> bundles;
    std::shared_ptr<engine::AssetBundleManifest> manifest;
    // Separate from the pointer, since a null manifest alone cannot tell a failed load from one
    // not yet tried.
    bool manifestTried = false;
};

Tables& State() {
    static Tables tables;
    return tables;
}

// A file system error counts as "no such bundle" instead of throwing. The empty test covers paths
// without a folder.
bool IsBundleFile(const std::string& relative) {
    std::error_code ec;
    return !relative.empty() &&
           fs::is_regular_file(AssetsPath::Instance().SaveResPath() + "/" + relative, ec);
}

// "ui/shop/icon.png" gives "ui/shop"; "icon.png" has no slash and gives an empty string.
std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The per-frame opening of one work list.
struct OpenTask {
    // Plain pointers into the bundle table, which owns the entries; they must stay there until the
    // task ends.
    std::vector<AssetBundleInfo*> list;
    std::size_t index = 0;
    std::shared_ptr<engine::AssetBundleCreateRequest> waiting;  // the open this task runs, if any
    std::function<void()> loaded;

    // Returns true while more frames are needed.
    bool Step() {
        // One open runs at a time. With two closed bundles, the first call starts A, a later call
        // stores A and starts B in the same frame, and another stores B and runs loaded.
        while (index < list.size()) {
            AssetBundleInfo* entry = list[index];
            if (waiting) {
                waiting->Advance();
                if (!waiting->IsDone()) {
                    return true;
                }
                // The result belongs to the entry only while it still holds this very request.
                // isDone is set even when the bundle came back null, so it means finished, not
                // opened.
                if (entry->request == waiting) {
                    entry->isDone = true;
                    entry->ab = waiting->GetAssetBundle();
                } else if (waiting->GetAssetBundle()) {
                    waiting->GetAssetBundle()->Unload(true);  // the entry was closed while it opened
                }
                waiting.reset();
                ++index;
                continue;
            }
            if (entry->ab || entry->request) {
                ++index;  // opened, or an open that has run (a failed one is not retried until closed)
                continue;
            }
            std::string path = AssetsPath::Instance().SaveResPath() + "/" +
                               AssetsPath::GetPathWithoutExtension(entry->filepath);
            entry->request = engine::LoadAssetBundleFromFileAsync(path);
            // The request stays null here, so a later task tries this entry again, while this task
            // goes on with the rest of its list.
            if (!entry->request) {
                engine::Log::Error("load assetbundle error,path=" + entry->filepath);
                ++index;
                continue;
            }
            waiting = entry->request;
            waiting->Advance();
            return true;
        }
        // Taken out of the task before the call, so that it cannot run twice; a moved-from
        // function has no defined content, hence the explicit null.
        auto done = std::move(loaded);
        loaded = nullptr;
        if (done) {
            done();
        }
        return false;
    }
};

}  // namespace

std::map<std::string, std::shared_ptr<ResourceInfo>>& ResourceManager::ResourceInfoDic() {
    return State().assets;
}

std::map<std::string, std::shared_ptr<AssetBundleInfo>>& ResourceManager::AssetBundleInfoDic() {
    return State().bundles;
}

const std::shared_ptr<engine::AssetBundleManifest>& ResourceManager::Manifest() {
    return State().manifest;
}

std::shared_ptr<ResourceInfo> ResourceManager::GetResourceInfo(std::string_view name) {
    if (!name.empty() && !engine::IsSafeEntryName(name)) {
        // Paths are built from table values too: none may reach a file outside "Res".
        engine::Log::Error("resource path refused (not a relative path inside Res): \"" + std::string(name) +
                           "\"");
        return nullptr;
    }
    // All later steps use the lower-case key, so "UI/Icon.png" and "ui/icon.png" share one entry.
    std::string key = engine::ToLowerAscii(name);
    auto& assets = State().assets;
    if (auto it = assets.find(key); it != assets.end()) {
        return it->second;
    }
    // The asset's own bundle wins over its folder's. For "ui/shop/icon.png" the file
    // "ui/shop/icon" is tried first, then "ui/shop".
    std::string bundle;
    std::string own = AssetsPath::GetPathWithoutExtension(key);
    std::string folder = AssetsPath::GetPathWithoutExtension(DirectoryOf(key));
    if (IsBundleFile(own)) {
        bundle = key;
    } else if (IsBundleFile(folder)) {
        bundle = DirectoryOf(key);
    } else {
        if (key.find("lua") == std::string::npos) {
            engine::Log::Error("assetbundlefile name == " + std::string(name));
        }
        return nullptr;
    }
    // The entry starts with a count of 0; looking it up takes no reference, AddResourceInfoRef
    // does.
    auto info = std::make_shared<ResourceInfo>();
    info->filename = key;
    info->abinfo = GetAssetBundleInfo(AssetsPath::GetPathWithoutExtension(bundle));
    assets.emplace(key, info);
    return info;
}

AssetBundleInfo* ResourceManager::GetAssetBundleInfo(std::string_view filepath) {
    std::string key = engine::ToLowerAscii(filepath);
    auto& bundles = State().bundles;
    if (auto it = bundles.find(key); it != bundles.end()) {
        // The pointer survives later insertions, because each entry has its own allocation; Reset
        // ends its life.
        return it->second.get();
    }
    auto info = std::make_shared<AssetBundleInfo>();
    info->filepath = key;
    bundles.emplace(key, info);
    info->dependencies = GetAssetBundleInfoDependencies(*info);
    return info.get();
}

std::vector<AssetBundleInfo*> ResourceManager::GetAssetBundleInfoDependencies(AssetBundleInfo& info) {
    LoadManifest();
    std::vector<AssetBundleInfo*> out;
    if (!State().manifest) {
        return out;
    }
    for (const auto& name :
         State().manifest->GetAllDependencies(AssetsPath::GetPathWithoutExtension(info.filepath))) {
        // This recurses through GetAssetBundleInfo, so the dependencies' own entries and lists are
        // built as well.
        out.push_back(GetAssetBundleInfo(name));
    }
    return out;
}

void ResourceManager::LoadManifest() {
    Tables& state = State();
    if (state.manifest || state.manifestTried) {
        return;
    }
    // Set before the attempt, so that every failure below counts as tried too.
    state.manifestTried = true;
    std::string path = AssetsPath::Instance().SaveResPath() + "/AssetBundle";
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromFile(path, &error);
    if (!bundle) {
        engine::Log::Error("cannot load the bundle manifest: " + error);
        return;
    }
    state.manifest = bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::kObjectName);
    // Closes the bundle file but keeps the manifest object just loaded from it.
    bundle->Unload(false);
    if (!state.manifest) {
        engine::Log::Error("the manifest bundle holds no AssetBundleManifest: " + path);
    }
}

void ResourceManager::LoadAsset(AssetBundleInfo& info, engine::Component& host,
                                std::function<void()> loaded) {
    LoadManifest();
    auto task = std::make_shared<OpenTask>();
    // Dependencies go first, so their opens have been dealt with before the bundle that needs
    // them.
    for (AssetBundleInfo* dep : info.dependencies) {
        task->list.push_back(dep);
    }
    task->list.push_back(&info);
    // Keeps the first occurrence of each entry: dependencies a, b, a followed by the bundle c
    // become a, b, c.
    std::vector<AssetBundleInfo*> unique;
    for (AssetBundleInfo* entry : task->list) {
        if (std::find(unique.begin(), unique.end(), entry) == unique.end()) {
            unique.push_back(entry);
        }
    }
    task->list = std::move(unique);
    task->loaded = std::move(loaded);
    // The lambda shares ownership of the task, which keeps it alive between frames after this
    // method returns.
    if (host.StartTask([task] { return task->Step(); }) == 0) {
        engine::Log::Error("cannot open bundle " + info.filepath + ": the loader is not active");
        auto done = std::move(task->loaded);
        task->loaded = nullptr;
        if (done) {
            done();
        }
    }
}

// A bundle with two dependencies gets four increments: the asset, both dependencies and the bundle
// itself. UnLoadResourceInfo walks the same list, so the list must not change in between.
void ResourceManager::AddResourceInfoRef(ResourceInfo& info) {
    ++info.refrencecount;
    if (!info.abinfo) {
        return;
    }
    for (AssetBundleInfo* dep : info.abinfo->dependencies) {
        ++dep->referencecount;
    }
    ++info.abinfo->referencecount;
}

void ResourceManager::UnLoadResourceInfo(std::string_view filename, bool unloadres) {
    std::string key = engine::ToLowerAscii(filename);
    auto& assets = State().assets;
    auto it = assets.find(key);
    if (it == assets.end()) {
        return;
    }
    // This copy keeps the entry alive past the erase below.
    std::shared_ptr<ResourceInfo> info = it->second;
    --info->refrencecount;
    if (info->abinfo) {
        for (AssetBundleInfo* dep : info->abinfo->dependencies) {
            // A bundle listed among its own dependencies is only logged; it is still released
            // twice, because AddResourceInfoRef counted it twice.
            if (dep->filepath == info->abinfo->filepath) {
                engine::Log::Error("dependencies contain self");
            }
            dep->UnLoad(unloadres, nullptr);
        }
        info->abinfo->UnLoad(unloadres, nullptr);
    }
    // Also true for an entry that was never referenced, whose count goes from 0 to -1.
    if (info->refrencecount <= 0) {
        // The length test comes first because size() - 7 would wrap around for shorter keys. The
        // result only decides whether a line is logged.
        bool isTemplate = key.size() >= 7 && key.compare(key.size() - 7, 7, ".prefab") == 0;
        if (info->obj && !isTemplate) {
            engine::Log::Info("unload asset name=======================" + std::string(filename));
        }
        // Others may still share this entry, so the asset is let go explicitly rather than with
        // the last holder.
        info->obj.reset();
        assets.erase(key);
    }
}

// Bundles are unloaded while their entries still exist, then the tables are emptied. Pointers
// obtained from GetAssetBundleInfo are invalid afterwards, and the next lookup reads the manifest
// again.
void ResourceManager::Reset() {
    Tables& state = State();
    for (auto& [name, bundle] : state.bundles) {
        if (bundle->ab) {
            bundle->ab->Unload(true);
        }
    }
    state.assets.clear();
    state.bundles.clear();
    state.manifest.reset();
    state.manifestTried = false;
}
