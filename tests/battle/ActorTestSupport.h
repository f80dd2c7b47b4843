// Battle actors on the client's real content: the assets bundled once per test program by the
// bundler and opened, a loader that serves templates and assets from those bundles inside the call,
// the compiled design tables decoded into the game's configuration, the battle's layers and
// components registered, and a fresh engine per test.
#pragma once

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/SkeletonComponents.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Template.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics2D.h"
#include "platform/dispatch/MainThreadDispatcher.h"

#include "battle/BattleLayers.h"
#include "battle/BattleServices.h"
#include "bundler/Bundler.h"
#include "data/GameConfigManager.h"
#include "foundation/ILoadAsset.h"
#include "foundation/LoadManager.h"
#include "support/TempDir.h"

// Serves "Folder/Sub/name.ext" from the open bundle "folder/sub", asset "name", inside the call.
class ContentLoader final : public ILoadAsset {
public:
    // Paths that arrive as none.
    std::set<std::string> Missing;
    // Instance paths served as a bare object named after the path's last segment (templates that
    // are not part of this content, such as screens).
    std::set<std::string> Bare;
    // Instance paths whose loads wait until ReleaseHeld.
    std::set<std::string> Held;
    std::vector<std::string> Instances;  // instance paths, in request order
    std::vector<std::string> Assets;     // asset paths, in request order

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
        Assets.push_back(filename);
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

namespace actor_test_detail {

inline void DecodeTables() {
    GameConfigManager& config = GameConfigManager::GetInstance();
    const std::string content = TABLE_CONTENT_DIR;
    auto read = [content](const std::string& path) -> std::optional<std::string> {
        std::ifstream in(content + "/" + path, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    config.SetTextLoader(
        [read](const std::string& path, GameConfigManager::TextAnswer answer) { answer(read(path)); });
    const std::string bytes = read("Json/config.dat.bytes").value_or("");
    ASSERT_FALSE(bytes.empty()) << "no compiled tables in " << content;
    TableDecodeTask task =
        config.DecodeInto(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), nullptr, [](float) {});
    while (task.MoveNext()) {
    }
    config.SetTextLoader(nullptr);
}

}  // namespace actor_test_detail

// Builds and opens the bundles of the client's content and decodes the tables, once per program.
inline void PrepareActorContent() {
    static std::unique_ptr<testsupport::TempDir> folder;
    static std::vector<std::shared_ptr<engine::AssetBundle>> open;
    if (folder)
        return;
    folder = std::make_unique<testsupport::TempDir>("actor-bundles-");
    const auto built = bundler::BuildBundles(CLIENT_ASSETS_DIR, folder->Path().string());
    ASSERT_TRUE(built.ok) << (built.errors.empty() ? "" : built.errors.front());
    for (const char* name :
         {"skeletons", "prefabs/actor", "materials/game/default/weapon", "textures/weapon"}) {
        std::string error;
        auto bundle = engine::AssetBundle::LoadFromFile((folder->Path() / name).string(), &error);
        ASSERT_TRUE(bundle) << name << ": " << error;
        open.push_back(bundle);
    }
    actor_test_detail::DecodeTables();
}

// Registers what an actor's template needs and installs the battle services (layers included).
inline void InstallActorTypes() {
    engine::RegisterAnimComponents();
    engine::RegisterPhysicsComponents();
    InstallBattleServices();
    BattleLayers::Apply();
}

class ActorContentTest : public ::testing::Test {
public:
    platform::MainThreadDispatcher m_Dispatcher;
    std::unique_ptr<engine::Engine> m_Engine;
    ContentLoader m_Loader;

    void SetUp() override {
        PrepareActorContent();
        m_Engine = std::make_unique<engine::Engine>(&m_Dispatcher);
        InstallActorTypes();
        LoadManager::SetLoadAsset(&m_Loader);
    }
    void TearDown() override {
        LoadManager::SetLoadAsset(nullptr);
        m_Engine.reset();
    }
    // Whole fixed steps of 20 ms, one frame each.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            m_Engine->Tick(engine::Engine::kFixedDeltaTime);
    }
};
