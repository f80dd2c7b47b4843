// The asset loader interface behind LoadManager: templates, assets and scenes by resource path,
// always asynchronous with a completion callback, always taking a reference that ReleaseRef gives
// back.
//
// A callback runs on the main thread, inside the call when the asset or its bundle is already at
// hand, otherwise in a later frame; callers accept both.
//
// Thread: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/assets/Asset.h"

namespace engine {
class GameObject;
}

// Receives (instance id, the filename unchanged, the new object); (-1, filename, nullptr) when no
// template arrived. The object belongs to the scene tree.
using InstanceAction = std::function<void(std::int32_t, const std::string&, engine::GameObject*)>;
using ProgressAction = std::function<void(float)>;
using AssetAction = std::function<void(std::shared_ptr<engine::Asset>)>;

// The asset kind a C++ asset type stands for; none for the untyped engine::Asset.
template <class T>
constexpr std::optional<engine::AssetKind> AssetKindOf() {
    if constexpr (std::is_same_v<T, engine::Asset>) {
        return std::nullopt;
    } else {
        return T::kKind;
    }
}

class ILoadAsset {
public:
    virtual ~ILoadAsset() = default;

    virtual void LoadInstance(const std::string& filename, InstanceAction action) = 0;
    virtual void LoadInstance(const std::string& filename, InstanceAction action,
                              ProgressAction progress) = 0;

    // The asset load by kind (none: any kind). action receives the asset or none.
    virtual void LoadAssetProgress(const std::string& filename, std::optional<engine::AssetKind> kind,
                                   AssetAction action, ProgressAction progress) = 0;

    // action (no argument) runs once the scene has been switched to.
    virtual void LoadScene(const std::string& filename, std::function<void()> action,
                           ProgressAction progress) = 0;

    // Gives back one reference; unloadres: a bundle closed by it lets go of what was loaded from it.
    virtual void ReleaseRef(const std::string& filename, bool unloadres) = 0;

    // Typed forms: action receives the asset as T (none when missing or of another kind).
    template <class T>
    void LoadResource(const std::string& filename, std::function<void(std::shared_ptr<T>)> action) {
        LoadAssetProgress<T>(filename, std::move(action), nullptr);
    }
    template <class T>
    void LoadAssetProgress(const std::string& filename, std::function<void(std::shared_ptr<T>)> action,
                           ProgressAction progress) {
        LoadAssetProgress(
            filename, AssetKindOf<T>(),
            [action = std::move(action)](std::shared_ptr<engine::Asset> asset) {
                if (action) {
                    action(std::dynamic_pointer_cast<T>(asset));
                }
            },
            std::move(progress));
    }
};
