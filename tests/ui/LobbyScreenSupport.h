// The login and main screens headless: a fresh engine with the UI types, a 1280 x 720 root canvas
// "Canvas", the real screen manager, and a loader that reads what the screens ask for from the
// repository's content: templates from assets/ (parsed as the bundler would read them), text assets
// from assets/, pictures from the placeholder art the build draws (Art/ui beside the client), else
// from assets/ (a picture in neither arrives as none).
//
// Instance loads complete inside the call unless Hold is set; held ones wait for Release. Main thread.
#pragma once

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Asset.h"
#include "engine/assets/SpriteDecoder.h"
#include "engine/assets/Template.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIRegistration.h"
#include "platform/dispatch/MainThreadDispatcher.h"

#include "data/GameConfigManager.h"
#include "data/TableDecodeTask.h"
#include "foundation/ILoadAsset.h"
#include "foundation/LoadManager.h"
#include "ui/ScreenServices.h"
#include "ui/UIManager.h"

class ContentLoader final : public ILoadAsset {
public:
    bool Hold = false;
    std::set<std::string> Missing;
    std::vector<std::string> Requested;  // every path asked for, in order
    std::vector<std::string> Scenes;     // scenes switched to

    void LoadInstance(const std::string& filename, InstanceAction action) override {
        Requested.push_back(filename);
        if (Hold)
            m_Pending.push_back({filename, std::move(action)});
        else
            Complete(filename, action);
    }
    void LoadInstance(const std::string& filename, InstanceAction action, ProgressAction) override {
        LoadInstance(filename, std::move(action));
    }
    void LoadAssetProgress(const std::string& filename, std::optional<engine::AssetKind> kind,
                           AssetAction action, ProgressAction) override {
        Requested.push_back(filename);
        if (action)
            action(Missing.contains(filename) ? nullptr : Read(filename, kind));
    }
    void LoadScene(const std::string& filename, std::function<void()> action, ProgressAction) override {
        Scenes.push_back(filename);
        if (action)
            action();
    }
    void ReleaseRef(const std::string&, bool) override {}

    std::size_t PendingCount() const { return m_Pending.size(); }
    void Release(std::size_t index = 0) {
        ASSERT_LT(index, m_Pending.size());
        Pending load = std::move(m_Pending[index]);
        m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(index));
        Complete(load.path, load.action);
    }
    void ReleaseAll() {
        while (!m_Pending.empty())
            Release(0);
    }
    bool WasRequested(const std::string& path) const {
        return std::find(Requested.begin(), Requested.end(), path) != Requested.end();
    }

    static std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::optional<engine::TemplateNode> Template(const std::string& path) {
        const std::vector<std::uint8_t> bytes = Bytes(std::filesystem::path(CLIENT_ASSETS_DIR) / path);
        if (bytes.empty())
            return std::nullopt;
        std::string error;
        auto node = engine::ParseTemplateText(std::string(bytes.begin(), bytes.end()), &error);
        EXPECT_TRUE(node) << path << ": " << error;
        return node;
    }

private:
    struct Pending {
        std::string path;
        InstanceAction action;
    };
    static std::shared_ptr<engine::Asset> Read(const std::string& path,
                                               std::optional<engine::AssetKind> kind) {
        if (kind == engine::AssetKind::Sprite) {
            const std::string prefix = "Textures/";
            if (path.rfind(prefix, 0) != 0)
                return nullptr;
            std::vector<std::uint8_t> png =
                Bytes(std::filesystem::path(CLIENT_ART_DIR) / path.substr(prefix.size()));
            if (png.empty())  // the pictures that assets/ holds itself
                png = Bytes(std::filesystem::path(CLIENT_ASSETS_DIR) / path);
            return png.empty() ? nullptr : engine::DecodePngSprite(path, png, nullptr);
        }
        // The compiled tables ("Json/...") come from the build, everything else from assets/.
        const bool table = path.rfind("Json/", 0) == 0;
        const std::vector<std::uint8_t> bytes =
            Bytes(table ? std::filesystem::path(CLIENT_TABLES_DIR) / path.substr(5)
                        : std::filesystem::path(CLIENT_ASSETS_DIR) / path);
        if (bytes.empty())
            return nullptr;
        return std::make_shared<engine::TextAsset>(path, bytes);
    }
    void Complete(const std::string& path, const InstanceAction& action) {
        std::optional<engine::TemplateNode> node = Missing.contains(path) ? std::nullopt : Template(path);
        if (!node) {
            action(-1, path, nullptr);
            return;
        }
        engine::GameObject* object = engine::InstantiateTree(*node, node->name + "(Clone)");
        action(object->InstanceId(), path, object);
    }
    std::deque<Pending> m_Pending;
};

class LobbyScreenTest : public ::testing::Test {
public:
    platform::MainThreadDispatcher m_Dispatcher;
    std::unique_ptr<engine::Engine> m_Engine;
    engine::Canvas* m_Canvas = nullptr;
    ContentLoader m_Loader;
    UIManager& ui = UIManager::GetInstance();

    void SetUp() override {
        engine::RegisterUIComponents();
        InstallScreenServices();
        engine::Screen::SetSize(1280, 720);
        m_Engine = std::make_unique<engine::Engine>(&m_Dispatcher);
        m_Canvas = engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
        LoadManager::SetLoadAsset(&m_Loader);
        ui.ClearAllUnderUseUI();
        ui.ClearAllCommonUI();
    }
    void TearDown() override {
        ui.ClearAllUnderUseUI();
        ui.ClearAllCommonUI();
        LoadManager::SetLoadAsset(nullptr);
        m_Engine.reset();
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }
    // The design tables, decoded once into the one table holder.
    static void DecodeTables() {
        static bool decoded = false;
        if (decoded)
            return;
        decoded = true;
        TableDecodeTask task = GameConfigManager::DecodeData(
            ContentLoader::Bytes(std::filesystem::path(CLIENT_TABLES_DIR) / "config.dat.bytes"), nullptr,
            nullptr);
        while (task.MoveNext()) {
        }
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            m_Engine->Tick(1.0f / 30.0f);
    }
    // The object at a slash path under the screen, or none.
    static engine::GameObject* At(engine::GameObject* screen, std::string_view path) {
        engine::Transform* found = screen ? screen->GetTransform().Find(path) : nullptr;
        return found ? &found->GetGameObject() : nullptr;
    }
    static bool ActiveAt(engine::GameObject* screen, std::string_view path) {
        engine::GameObject* object = At(screen, path);
        return object && object->ActiveInHierarchy();
    }
};
