// The client's real actor content for tests and benchmarks: the assets bundled by the bundler and
// opened (once per program), a loader serving templates and assets from those bundles inside the
// call, and the compiled design tables decoded into the game's configuration.
//
// Needs CLIENT_ASSETS_DIR (the assets folder) and TABLE_CONTENT_DIR (the build's content folder)
// defined by the target. Main thread only.
#pragma once

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/SkeletonComponents.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Template.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/physics/Physics2D.h"

#include "battle/BattleLayers.h"
#include "battle/BattleServices.h"
#include "bundler/Bundler.h"
#include "data/GameConfigManager.h"
#include "foundation/ILoadAsset.h"
#include "support/TempDir.h"
#include "tools/tablec/TableSamples.h"

// Serves "Folder/Sub/name.ext" from the open bundle "folder/sub", asset "name", inside the call.
class BundleLoader final : public ILoadAsset {
public:
    // Paths that arrive as none.
    std::set<std::string> Missing;
    // Instance paths served as a bare object named after the path's last segment (templates that
    // are not part of this content, such as screens).
    std::set<std::string> Bare;
    // Instance paths whose loads wait until ReleaseHeld.
    std::set<std::string> Held;
    std::vector<std::string> Instances;  // instance paths, in request order
    std::vector<std::string> Assets;     // typed asset loads (pictures, materials), in request order
    std::vector<std::string> Preloads;   // untyped loads (preloads holding a bundle), in request order

    void LoadInstance(const std::string& filename, InstanceAction action) override {
        Instances.push_back(filename);
        Serve(filename, std::move(action));
    }
    void Serve(const std::string& filename, InstanceAction action) {
        if (Held.contains(filename)) {
            m_Held.push_back({filename, std::move(action)});
            return;
        }
        if (Bare.contains(filename)) {
            std::string name = filename.substr(filename.rfind('/') + 1);
            engine::GameObject* object = engine::GameObject::Create(name.substr(0, name.rfind('.')));
            action(object->InstanceId(), filename, object);
            return;
        }
        auto source = std::static_pointer_cast<engine::Template>(Find(filename, engine::AssetKind::Template));
        if (!source) {
            action(-1, filename, nullptr);
            return;
        }
        engine::GameObject* object = engine::InstantiateTemplate(*source);
        action(object->InstanceId(), filename, object);
    }
    void LoadInstance(const std::string& filename, InstanceAction action, ProgressAction) override {
        LoadInstance(filename, std::move(action));
    }
    void LoadAssetProgress(const std::string& filename, std::optional<engine::AssetKind> kind,
                           AssetAction action, ProgressAction) override {
        (kind ? Assets : Preloads).push_back(filename);
        auto asset = Find(filename, kind);
        if (action)
            action(asset);
    }
    void LoadScene(const std::string&, std::function<void()> action, ProgressAction) override {
        if (action)
            action();
    }
    void ReleaseRef(const std::string&, bool) override {}

    std::size_t HeldCount() const { return m_Held.size(); }
    // Completes the held loads, oldest first.
    void ReleaseHeld() {
        auto held = std::move(m_Held);
        m_Held.clear();
        Held.clear();
        for (auto& [path, action] : held)
            Serve(path, std::move(action));
    }

private:
    std::vector<std::pair<std::string, InstanceAction>> m_Held;
    std::shared_ptr<engine::Asset> Find(const std::string& path, std::optional<engine::AssetKind> kind) {
        if (Missing.contains(path))
            return nullptr;
        const auto slash = path.rfind('/');
        std::string bundle = path.substr(0, slash);
        std::transform(bundle.begin(), bundle.end(), bundle.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string name = path.substr(slash + 1);
        name = name.substr(0, name.rfind('.'));
        auto open = engine::AssetBundle::FindLoaded(bundle);
        if (!open)
            return nullptr;
        return kind ? open->LoadAsset(name, *kind) : open->LoadAsset(name);
    }
};

// Builds and opens the bundles of the client's content and decodes the tables, once per program.
// False (and *error) when either fails.
inline bool PrepareActorContent(std::string* error) {
    static std::unique_ptr<testsupport::TempDir> folder;
    static std::vector<std::shared_ptr<engine::AssetBundle>> open;
    static std::string failure;
    if (folder) {
        *error = failure;
        return failure.empty();
    }
    folder = std::make_unique<testsupport::TempDir>("actor-bundles-");
    const auto built = bundler::BuildBundles(CLIENT_ASSETS_DIR, folder->Path().string());
    if (!built.ok) {
        failure = built.errors.empty() ? "the bundler failed" : built.errors.front();
    }
    for (const char* name : {"skeletons", "prefabs/actor", "materials/game/default/weapon", "textures/weapon",
                             "prefabs/bomb", "prefabs/effects/boom", "prefabs/effects/props_effects",
                             "textures/effects", "prefabs/props", "textures/props", "text"}) {
        std::string why;
        auto bundle = engine::AssetBundle::LoadFromFile((folder->Path() / name).string(), &why);
        if (!bundle && failure.empty())
            failure = std::string(name) + ": " + why;
        if (bundle)
            open.push_back(bundle);
    }
    GameConfigManager& config = GameConfigManager::GetInstance();
    int completions = 0;
    DecodeCompiledTables(config, completions);
    config.SetTextLoader(nullptr);  // back to the asset loader
    if (config.GetSkinDataByID(613) == nullptr && failure.empty())
        failure = std::string("no compiled tables in ") + TABLE_CONTENT_DIR;
    *error = failure;
    return failure.empty();
}

// Registers what an actor's template needs, installs the battle services and applies the battle's
// layers (with an engine running).
inline void InstallActorTypes() {
    engine::RegisterAnimComponents();
    engine::RegisterPhysicsComponents();
    InstallBattleServices();
    BattleLayers::Apply();
}
