// The static front through which all game code loads assets by resource path: object templates
// (instantiated into scene objects), pictures, sounds, text assets and scenes.
//
// Every load takes a reference: LoadResource and PreLoadResource keep it until ReleaseResource,
// objects made by CreateInstance keep theirs until Release; LoadResourceAutoRelease gives it back
// right after its callback, CreateInstanceAutoRelease right before its callback, LoadScene after it.
// Callbacks run on the main thread, inside the call when the asset or its bundle is at hand,
// otherwise in a later frame.
//
// Thread: main thread only. Lifetime: static for the run; the installed loader is set once at
// start-up (it clears itself here when destroyed).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"

#include "foundation/ILoadAsset.h"

class LoadManager {
public:
    LoadManager() = delete;

    // The installed loader (not owned), or none.
    static ILoadAsset* LoadAsset() { return m_LoadAsset; }
    static void SetLoadAsset(ILoadAsset* loader) { m_LoadAsset = loader; }

    // action receives the asset as T (none when missing or of another kind); the reference stays.
    template <class T>
    static void LoadResource(const std::string& filename, std::function<void(std::shared_ptr<T>)> action) {
        if (ILoadAsset* loader = Loader(filename)) {
            loader->LoadAssetProgress<T>(filename, std::move(action), nullptr);
        } else if (action) {
            action(nullptr);
        }
    }

    // The same; right after action has returned the reference is given back (unloadres false).
    template <class T>
    static void LoadResourceAutoRelease(const std::string& filename,
                                        std::function<void(std::shared_ptr<T>)> action,
                                        ProgressAction progress = nullptr) {
        ILoadAsset* loader = Loader(filename);
        if (!loader) {
            if (action) {
                action(nullptr);
            }
            return;
        }
        loader->LoadAssetProgress<T>(
            filename,
            [filename, action = std::move(action)](std::shared_ptr<T> asset) {
                try {
                    if (action) {
                        action(asset);
                    }
                } catch (...) {
                    GiveBack(filename);  // the loader logs the failure; the reference still goes back
                    throw;
                }
                GiveBack(filename);
            },
            std::move(progress));
    }

    // Instantiates a template; records the new object's id -> filename and hands over the object
    // (none when the load failed; nothing recorded then). The reference stays until Release.
    static void CreateInstance(const std::string& filename, std::function<void(engine::GameObject*)> action);
    // Instantiates a template; gives the reference back first, then hands over the object (or none).
    // Records nothing: the caller owns and destroys the object.
    static void CreateInstanceAutoRelease(const std::string& filename,
                                          std::function<void(engine::GameObject*)> action);

    // Switches to the scene of that path ("scene/Start"); once switched, calls action (when given) and
    // gives the reference back (unloadres false).
    static void LoadScene(const std::string& filename, std::function<void()> action = nullptr,
                          ProgressAction progress = nullptr);

    // Loads the untyped asset of a path to hold its bundle open until ReleaseResource.
    static void PreLoadResource(const std::string& filename, AssetAction action = nullptr);
    static void ReleaseResource(const std::string& filename);

    // Destroys an object made by CreateInstance and gives its path's reference back (unloadres true).
    // Logs "the object to release is null" for none, "The object is not exist in dictionary" for an
    // object not recorded.
    static void Release(engine::GameObject* obj);

    // Instance id -> resource path of the objects made by CreateInstance and not yet released.
    static inline std::map<std::int32_t, std::string> m_ObjectIdToNameDic;

private:
    // ReleaseRef(filename, false) on the installed loader, when there is one.
    static void GiveBack(const std::string& filename);
    // The installed loader; logs an error naming the path when there is none.
    static ILoadAsset* Loader(const std::string& filename);
    static inline ILoadAsset* m_LoadAsset = nullptr;
};
