// A loader over real bundles made by the bundler in a temporary data folder, with a fresh engine.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetField.h"
#include "engine/assets/BundleTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"

#include "foundation/AssetsPath.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadAssetBundles.h"
#include "foundation/LoadManager.h"
#include "foundation/ResourceManager.h"

// A component of the sample template: holds a picture of another bundle.
struct Badge : engine::Component {
    std::shared_ptr<const engine::Sprite> icon;
};

class AssetLoaderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ComponentRegistry::Instance().Register<Badge>("Badge").Field("icon", &Badge::icon);
        engine::Application::SetPersistentDataPath(m_Data.Path().string());
        AssetsPath::Instance().Reset();
        ResourceManager::Reset();
        GlobalManager::TimerOne().Clear();
        LoadManager::m_ObjectIdToNameDic.clear();
        m_Engine = std::make_unique<engine::Engine>();
        engine::GameObject* host = engine::GameObject::Create("Loader");
        engine::Object::DontDestroyOnLoad(host);  // as the start-up keeps it
        m_Loader = host->AddComponent<LoadAssetBundles>();
        LoadManager::SetLoadAsset(m_Loader);
    }

    void TearDown() override {
        m_Engine.reset();
        ResourceManager::Reset();
        LoadManager::SetLoadAsset(nullptr);
        GlobalManager::TimerOne().Clear();
        engine::Application::ResetForTests();
        AssetsPath::Instance().Reset();
    }

    std::filesystem::path Res() const { return m_Data.Path() / "Res"; }

    // The usual content: a folder bundle "json", two picture folders, a template using a picture of
    // "atlas/common", and the scene "Start".
    void BuildStandardContent() {
        using testsupport::WriteFile;
        const auto& c = m_Content.Path();
        WriteFile(c / "Json/config.dat.bytes", "tables");
        WriteFile(c / "Json/other.txt", "other");
        testsupport::WritePng(c / "Atlas/Common/a.png", 2, 2, 255, 0, 0);
        testsupport::WritePng(c / "Atlas/Common/b.png", 1, 1, 0, 255, 0);
        testsupport::WritePng(c / "Atlas/Other/c.png", 1, 1, 0, 0, 255);
        WriteFile(c / "Prefabs/Panel.prefab", R"({"name": "Panel", "children": [{"name": "Icon",
            "components": [{"type": "Badge", "fields": {"icon": {"$asset": "Atlas/Common/a.png"}}}]}]})");
        WriteFile(c / "Scene/Start.scene",
                  R"({"name": "Start", "children": [{"name": "Canvas"}, {"name": "Drive"}]})");
        testsupport::Bundle(c, Res(), R"({"folders": ["Json", "Atlas/Common", "Atlas/Other"],
                                          "files": ["Prefabs/Panel.prefab", "Scene/Start.scene"]})");
    }

    // Runs rendered frames until done() holds (at most limit frames); returns whether it held.
    template <class F>
    bool FramesUntil(F done, int limit = 20) {
        for (int i = 0; i < limit && !done(); ++i) {
            m_Engine->Tick(1.0f / 30);
        }
        return done();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            m_Engine->Tick(1.0f / 30);
        }
    }
    // Moves the global one-shot timers (the frame pump does this in the client).
    void AdvanceTimers(std::int64_t ms) { GlobalManager::TimerOne().Update(ms); }

    AssetBundleInfo* Bundle(const std::string& name) { return ResourceManager::GetAssetBundleInfo(name); }

    testsupport::TempDir m_Data;
    testsupport::TempDir m_Content;
    std::unique_ptr<engine::Engine> m_Engine;
    LoadAssetBundles* m_Loader = nullptr;
};
