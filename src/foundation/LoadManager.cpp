/*
 * Forwards asset requests to the one installed loader and keeps the reference counts balanced
 * around the callbacks. Each load first asks Loader for the installed loader, then wraps the
 * caller's action in a lambda that does the bookkeeping. CreateInstance and Release work as a pair
 * through m_ObjectIdToNameDic: the first records which path an object came from, the second needs
 * that record to return the right reference.
 */
#include "foundation/LoadManager.h"

#include "engine/core/Log.h"

ILoadAsset* LoadManager::Loader(const std::string& filename) {
    if (!m_LoadAsset) {
        engine::Log::Error("no asset loader installed; cannot load " + filename);
    }
    return m_LoadAsset;
}

void LoadManager::GiveBack(const std::string& filename) {
    // Asks LoadAsset rather than Loader, so a callback that runs after the loader has gone does
    // nothing here and logs no error.
    if (ILoadAsset* current = LoadManager::LoadAsset()) {
        current->ReleaseRef(filename, false);
    }
}

void LoadManager::CreateInstance(const std::string& filename,
                                 std::function<void(engine::GameObject*)> action) {
    ILoadAsset* loader = Loader(filename);
    if (!loader) {
        if (action) {
            action(nullptr);
        }
        return;
    }
    loader->LoadInstance(filename, [action = std::move(action)](std::int32_t id, const std::string& path,
                                                                engine::GameObject* instance) {
        if (instance) {
            // Keyed by the id the loader passes; Release looks it up by obj->InstanceId(), so the
            // two must agree.
            m_ObjectIdToNameDic[id] = path;
        }
        if (action) {
            action(instance);
        }
    });
}

void LoadManager::CreateInstanceAutoRelease(const std::string& filename,
                                            std::function<void(engine::GameObject*)> action) {
    ILoadAsset* loader = Loader(filename);
    if (!loader) {
        if (action) {
            action(nullptr);
        }
        return;
    }
    loader->LoadInstance(filename, [action = std::move(action)](std::int32_t, const std::string& path,
                                                                engine::GameObject* instance) {
        // Runs for a null instance too, so a failed load also gives its reference back.
        GiveBack(path);
        if (action) {
            action(instance);
        }
    });
}

void LoadManager::LoadScene(const std::string& filename, std::function<void()> action,
                            ProgressAction progress) {
    ILoadAsset* loader = Loader(filename);
    if (!loader) {
        // Without a loader the action is dropped, unlike the instance loads, which still call
        // theirs with null.
        return;
    }
    loader->LoadScene(
        filename,
        [filename, action = std::move(action)]() {
            try {
                if (action) {
                    action();
                }
            } catch (...) {
                GiveBack(filename);  // the loader logs the failure; the reference still goes back
                throw;
            }
            // Stands outside the try block, so the reference goes back exactly once whether action
            // returns or throws.
            GiveBack(filename);
        },
        std::move(progress));
}

void LoadManager::PreLoadResource(const std::string& filename, AssetAction action) {
    LoadResource<engine::Asset>(filename, std::move(action));
}

void LoadManager::ReleaseResource(const std::string& filename) {
    if (ILoadAsset* loader = Loader(filename)) {
        loader->ReleaseRef(filename, false);
    }
}

void LoadManager::Release(engine::GameObject* obj) {
    if (!obj) {
        engine::Log::Error("the object to release is null");
        return;
    }
    auto it = m_ObjectIdToNameDic.find(obj->InstanceId());
    if (it == m_ObjectIdToNameDic.end()) {
        engine::Log::Error("The object is not exist in dictionary");
        return;
    }
    // Copied because the erase below destroys the string that it->second refers to, and the path
    // is still needed for ReleaseRef.
    std::string path = it->second;
    m_ObjectIdToNameDic.erase(it);
    engine::Object::Destroy(obj);
    if (ILoadAsset* loader = Loader(path)) {
        loader->ReleaseRef(path, true);
    }
}
