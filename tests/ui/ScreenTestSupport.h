// Headless screens: a fresh engine with the UI types, a 1280 x 720 root canvas "Canvas", and a loader
// whose template loads the test completes (inside the call, or later when the test releases them).
//
// The loader makes each object from a template tree: the one given for its path, else (with
// AssetsDir set) the template file under AssetsDir, else a bare UI object named after the path's
// last segment; paths marked missing arrive as none. Asset loads (sprites and other resources)
// hand over the asset given in Assets for the path, or none; with HoldAssets they wait for
// ReleaseAssets. Main thread.
#pragma once

#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRegistration.h"
#include "platform/dispatch/MainThreadDispatcher.h"

#include "foundation/ILoadAsset.h"
#include "foundation/LoadManager.h"

class HeldLoader final : public ILoadAsset {
public:
    // True: every load completes inside the call.
    bool Synchronous = false;
    std::map<std::string, engine::TemplateNode> Templates;
    std::set<std::string> Missing;
    std::string AssetsDir;
    std::map<std::string, std::shared_ptr<engine::Asset>> Assets;
    bool HoldAssets = false;
    // Paths of every asset load, in request order.
    std::vector<std::string> AssetRequests;
    // Paths of every instance load, in request order.
    std::vector<std::string> Requested;
    int ReleasedRefs = 0;

    void LoadInstance(const std::string& filename, InstanceAction action) override {
        Requested.push_back(filename);
        if (Synchronous)
            Complete(filename, action);
        else
            m_Pending.push_back({filename, std::move(action)});
    }
    void LoadInstance(const std::string& filename, InstanceAction action, ProgressAction) override {
        LoadInstance(filename, std::move(action));
    }
    void LoadAssetProgress(const std::string& path, std::optional<engine::AssetKind>, AssetAction action,
                           ProgressAction) override {
        AssetRequests.push_back(path);
        if (HoldAssets) {
            m_PendingAssets.push_back({path, std::move(action)});
            return;
        }
        CompleteAsset(path, action);
    }
    std::size_t PendingAssetCount() const { return m_PendingAssets.size(); }
    // Completes every held asset load, oldest first.
    void ReleaseAssets() {
        while (!m_PendingAssets.empty()) {
            PendingAsset load = std::move(m_PendingAssets.front());
            m_PendingAssets.pop_front();
            CompleteAsset(load.path, load.action);
        }
    }
    void LoadScene(const std::string&, std::function<void()> action, ProgressAction) override {
        if (action)
            action();
    }
    void ReleaseRef(const std::string&, bool) override { ++ReleasedRefs; }

    std::size_t PendingCount() const { return m_Pending.size(); }
    // Completes the pending load at index (0 = the oldest).
    void Release(std::size_t index = 0) {
        ASSERT_LT(index, m_Pending.size());
        Pending load = std::move(m_Pending[index]);
        m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(index));
        Complete(load.path, load.action);
    }
    // Completes every pending load, oldest first (also those started meanwhile).
    void ReleaseAll() {
        while (!m_Pending.empty())
            Release(0);
    }

private:
    struct Pending {
        std::string path;
        InstanceAction action;
    };
    struct PendingAsset {
        std::string path;
        AssetAction action;
    };
    void CompleteAsset(const std::string& path, const AssetAction& action) {
        const auto found = Assets.find(path);
        if (action)
            action(found == Assets.end() ? nullptr : found->second);
    }
    // The template file under AssetsDir; none when there is none.
    std::optional<engine::TemplateNode> FromDisk(const std::string& path) {
        if (AssetsDir.empty())
            return std::nullopt;
        std::ifstream file(AssetsDir + "/" + path);
        if (!file)
            return std::nullopt;
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        auto node = engine::ParseTemplateText(text.str(), &error);
        EXPECT_TRUE(node) << path << ": " << error;
        return node;
    }
    void Complete(const std::string& path, const InstanceAction& action) {
        if (Missing.contains(path)) {
            action(-1, path, nullptr);
            return;
        }
        engine::TemplateNode bare;
        const engine::TemplateNode* node = &bare;
        std::optional<engine::TemplateNode> disk;
        if (const auto found = Templates.find(path); found != Templates.end()) {
            node = &found->second;
        } else if ((disk = FromDisk(path))) {
            node = &*disk;
        } else {
            std::string name = path.substr(path.rfind('/') + 1);
            name = name.substr(0, name.rfind('.'));
            bare.name = name;
            bare.layer = "UI";
            bare.rect = engine::TemplateRect{{0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 10}, {0, 0}};
        }
        engine::GameObject* object = engine::InstantiateTree(*node, node->name + "(Clone)");
        action(object->InstanceId(), path, object);
    }
    std::deque<Pending> m_Pending;
    std::deque<PendingAsset> m_PendingAssets;
};

class ScreenTest : public ::testing::Test {
public:
    platform::MainThreadDispatcher m_Dispatcher;
    std::unique_ptr<engine::Engine> m_Engine;
    engine::Canvas* m_Canvas = nullptr;
    HeldLoader m_Loader;

    void SetUp() override {
        engine::RegisterUIComponents();
        engine::Screen::SetSize(1280, 720);
        m_Engine = std::make_unique<engine::Engine>(&m_Dispatcher);
        m_Canvas = engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
        LoadManager::SetLoadAsset(&m_Loader);
    }
    void TearDown() override {
        LoadManager::SetLoadAsset(nullptr);
        m_Engine.reset();
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }
    void Tick(int frames = 1, float seconds = 1.0f / 30.0f) {
        for (int i = 0; i < frames; ++i)
            m_Engine->Tick(seconds);
    }
    // The names of the root canvas's children, in order.
    std::vector<std::string> CanvasChildren() const {
        std::vector<std::string> names;
        const engine::Transform& root = m_Canvas->GetTransform();
        for (std::size_t i = 0; i < root.ChildCount(); ++i)
            names.push_back(root.GetChild(i)->GetGameObject().Name());
        return names;
    }
};
