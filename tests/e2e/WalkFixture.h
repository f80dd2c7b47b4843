// The whole client in process, as a player meets it: the real start-up (the packaged content made by
// the bundler from assets/, unpacked on the first start, updated on a later one), the real screens
// and battles, all against the loopback servers (update check and assets over HTTP, the lobby over a
// WebSocket, the battle over KCP). The walk is driven by pointer events on the widgets and by the
// virtual input, as a player would; every wait steps frames until a condition holds, bounded.
//
// The world the server answers from has all its sections on (accounts, social, store, chat), so
// every screen meets its own answers. After each step the walk compares UserData with the
// server's world and reads the log: no error line and no secret (password, token, receipt).
//
// A subclass decides where the frames go (the null renderer headless, a window under Xvfb) and
// what a step's picture is (Shot).
//
// Main thread (the test's thread) only.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include "engine/anim/SkeletonComponents.h"
#include "engine/assets/BundleTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UIOverlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRegistration.h"
#include "platform/host/ScriptedHost.h"
#include "platform/http/HttpClient.h"

#include "TestServer.h"
#include "UpdateServer.h"
#include "World.h"
#include "battle/BattleServices.h"
#include "bundler/Package.h"
#include "data/DataServices.h"
#include "data/FileUtilsLookups.h"
#include "data/StorageData.h"
#include "data/UserData.h"
#include "foundation/AssetsPath.h"
#include "foundation/Drive.h"
#include "foundation/FileUtils.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "foundation/PlatformUtils.h"
#include "foundation/ResourceManager.h"
#include "foundation/StartObjects.h"
#include "foundation/UpdateUI.h"
#include "net/NetServices.h"
#include "net/NetWorkManager.h"
#include "shop/ShopServices.h"
#include "social/ChatUI.h"
#include "social/SocialServices.h"
#include "support/TempDir.h"
#include "ui/Login.h"
#include "ui/MainUI.h"
#include "ui/NoticeController.h"
#include "ui/ScreenServices.h"
#include "ui/UIManager.h"

namespace e2e {

namespace fs = std::filesystem;
using testsupport::TempDir;

// The archive password of the packaged content (a build setting of the client).
inline constexpr const char* kArchivePassword = "908172";
// What the player types into the manual panel.
inline constexpr const char* kAccount = "walker";
inline constexpr const char* kPassword = "walk-secret-pw";
inline constexpr const char* kNickname = "行者";

// The loopback world with every section switched on.
inline std::string WalkWorld(const fs::path& folder) {
    std::ifstream in(testserver::World::DefaultFile());
    nlohmann::json world = nlohmann::json::parse(in);
    for (const char* section : {"accounts", "social", "store", "chat", "pay"})
        world[section]["enabled"] = true;
    const fs::path file = folder / "world.json";
    testsupport::WriteFile(file, world.dump());
    return file.string();
}

// Peak resident memory of this process so far, in MiB.
inline double PeakRssMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

class WalkFixture : public ::testing::Test {
protected:
    static constexpr auto kWait = std::chrono::seconds(20);

    void SetUp() override {
        m_Host->Answer("getChannel", std::string("desktop"));  // before anything asks for the channel
        engine::RegisterUIComponents();
        engine::RegisterRenderComponents();
        engine::RegisterPhysicsComponents();
        engine::RegisterAnimComponents();
        // What the launcher installs (each layer's services for the layers below it).
        InstallDataServices();
        InstallNetServices();
        InstallScreenServices();
        InstallBattleServices();
        InstallSocialServices();
        RegisterChatScreens();
        InstallShopServices();
        InstallFileUtilsLookups();  // item pictures by the tables, as the launcher does
        m_LogHook = engine::Log::AddMessageHook([this](engine::LogLevel level, std::string_view line) {
            std::lock_guard lock(m_LogMutex);
            m_Log.emplace_back(level, std::string(line));
        });
        ASSERT_TRUE(m_Lobby.Start());
        ASSERT_TRUE(m_Update.Start());
        net().SetServer("127.0.0.1", m_Lobby.LobbyPort(), m_Lobby.BattlePort());
        net().Init();
        engine::Application::SetPersistentDataPath(m_Data.Path().string());
        engine::Application::SetStreamingAssetsPath(m_Packaged.Path().string());
        engine::Application::SetVersion("1.0.0");
        AssetsPath::Instance().Reset();
        AssetsPath::Instance().SetResUrl(m_Update.AssetUrl());
        Drive::ResetConfig();
        Drive::Config().UpdateUrl = m_Update.UpdateUrl();
        Drive::Config().ArchivePassword = kArchivePassword;
        Drive::Config().Http = &m_Http;
        PlatformUtils::ResetCurrentPlatform();
        PlatformUtils::LoginParams.clear();
        // Inside the built-in notices' period (they are dated), so the notice shows its pages.
        NoticeController::Clock = [] { return std::int64_t{1519833600000}; };  // 2018-02-28 16:00 UTC
        MakePackages();
    }

    void TearDown() override {
        UIManager::GetInstance().ClearAllUnderUseUI();
        UIManager::GetInstance().ClearAllCommonUI();
        m_Render.reset();
        if (m_Engine)
            m_Engine->Shutdown();
        m_Engine.reset();
        engine::UninstallUI();
        net().Shutdown();
        m_Http.Shutdown();
        m_Update.Stop();
        m_Lobby.Stop();
        LoadManager::SetLoadAsset(nullptr);
        ResourceManager::Reset();
        Drive::ResetConfig();
        engine::Application::ResetForTests();
        AssetsPath::Instance().Reset();
        AssetsPath::Instance().SetResUrl("http://127.0.0.1:8890/Asset");
        GlobalManager::SetGameStatus(GameStatus::None);
        NoticeController::Clock = nullptr;
        FileUtils::SetRowNames({});
        engine::Log::RemoveMessageHook(m_LogHook);
    }

    // Where the frames are drawn: the null renderer (headless) unless a subclass opens a window.
    virtual std::unique_ptr<engine::RenderDevice> OpenOutput() {
        return std::make_unique<engine::NullRenderDevice>(1280, 720);
    }
    // The picture of a step (headless: none).
    virtual void Shot(const std::string& name) { (void)name; }

    static NetWorkManager& net() { return NetWorkManager::GetInstance(); }

    // The client's content (assets/, the compiled tables and the placeholder art), packaged as
    // version 1.0 beside the client and as version 1.1 for the update server to publish later.
    void MakePackages() {
        TempDir content, res;
        fs::copy(CLIENT_ASSETS_DIR, content.Path(), fs::copy_options::recursive);
        fs::create_directories(content.Path() / "Json");
        for (const auto& file : fs::directory_iterator(CLIENT_TABLES_DIR))
            fs::copy_file(file.path(), content.Path() / "Json" / file.path().filename(),
                          fs::copy_options::overwrite_existing);
        nlohmann::json description =
            nlohmann::json::parse(testsupport::ReadFile(content.Path() / "bundles.json"));
        if (fs::exists(fs::path(CLIENT_ART_DIR) / "ui")) {
            // Pictures that assets/ holds already are kept; a folder is listed once.
            fs::copy(fs::path(CLIENT_ART_DIR) / "ui", content.Path() / "Textures/ui",
                     fs::copy_options::recursive | fs::copy_options::skip_existing);
            for (const auto& entry : fs::recursive_directory_iterator(fs::path(CLIENT_ART_DIR) / "ui")) {
                if (!entry.is_directory())
                    continue;
                const std::string folder =
                    "Textures/ui/" + fs::relative(entry.path(), fs::path(CLIENT_ART_DIR) / "ui").string();
                const nlohmann::json& listed = description["folders"];
                if (std::find(listed.begin(), listed.end(), folder) == listed.end())
                    description["folders"].push_back(folder);
            }
        }
        const bundler::BuildResult built =
            testsupport::Bundle(content.Path(), res.Path(), description.dump());
        ASSERT_TRUE(built.errors.empty()) << built.errors.front();
        std::string error;
        ASSERT_TRUE(bundler::WritePackage(res.Path().string(), m_Packaged.Path().string(), "1.0",
                                          kArchivePassword, &error))
            << error;
        ASSERT_TRUE(bundler::WritePackage(res.Path().string(), m_Newer.Path().string(), "1.1",
                                          kArchivePassword, &error))
            << error;
    }

    // A new process: fresh engine, loader and settings read from disk; the start scene with its
    // start objects; frames until the login screen is up.
    void StartClient() {
        UIManager::GetInstance().ClearAllUnderUseUI();
        UIManager::GetInstance().ClearAllCommonUI();
        m_Render.reset();
        if (m_Engine) {
            m_Engine->Shutdown();  // quit: the components' OnApplicationQuit closes the sessions
            engine::UninstallUI();
        }
        m_Engine.reset();
        LoadManager::SetLoadAsset(nullptr);
        ResourceManager::Reset();
        engine::PlayerPrefs::Reset();
        StorageData::GetInstance().Init();
        UpdateUI::ResetForTests();
        UserData::GetInstance().SetName(std::nullopt);
        GlobalManager::SetGameStatus(GameStatus::None);
        engine::Screen::SetSize(1280, 720);
        m_Engine = std::make_unique<engine::Engine>();
        m_Render = std::make_unique<engine::RenderSystem>(*m_Engine, OpenOutput());
        engine::InstallUI();
        // The lobby's return to the start scene: a camera, no second start-up.
        engine::SceneManager::RegisterSceneBuilder("Start", [](engine::Scene&) {
            engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        });
        engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
        PlaceStartObjects();
        ASSERT_TRUE(FramesUntil([] {
            return Screen(UIType::login) && Screen(UIType::login)->GetComponent<Login>();
        })) << "the login screen came up";
        Frames(2);
    }

    // --- frames and waits ---

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    void Frame() {
        m_Engine->Tick(1.0f / 30.0f);
        ++m_FrameCount;
    }
    // Frames until done holds, bounded by kWait of wall time. A frame that finds nothing new waits a
    // little for the socket threads.
    bool FramesUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < until) {
            Frame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // --- the screens' widgets ---

    static engine::GameObject* Screen(UIType type) { return UIManager::GetInstance().GetUnderUI(type); }
    static engine::GameObject* At(engine::GameObject* screen, std::string_view path) {
        engine::Transform* found = screen ? screen->GetTransform().Find(path) : nullptr;
        return found ? &found->GetGameObject() : nullptr;
    }
    static bool Shown(engine::GameObject* screen, std::string_view path) {
        engine::GameObject* object = At(screen, path);
        return object && object->ActiveInHierarchy();
    }
    static bool Up(UIType type) {
        engine::GameObject* screen = Screen(type);
        return screen && screen->ActiveInHierarchy();
    }
    static std::string TextAt(engine::GameObject* screen, std::string_view path) {
        engine::GameObject* object = At(screen, path);
        auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
        return text ? std::string(text->GetText()) : std::string("<no text at ") + std::string(path) + ">";
    }

    // A press and release on the middle of a widget, delivered by the next frame, wherever the
    // pointer lands (the top-most widget there takes it, as for a player).
    void Click(engine::GameObject* widget, std::string_view what) {
        ASSERT_TRUE(widget && widget->ActiveInHierarchy()) << what << " is shown";
        const engine::Vector3 at = widget->GetTransform().Position();
        const engine::Vector3 canvas = engine::GameObject::Find("Canvas")->GetTransform().Position();
        engine::EventSystem::Get().InjectClick({at.x - canvas.x + 640.0f, at.y - canvas.y + 360.0f},
                                               engine::EventSystem::Space::Canvas);
        Frames(1);
    }
    void ClickAt(engine::GameObject* screen, std::string_view path) { Click(At(screen, path), path); }
    void Type(engine::GameObject* screen, std::string_view path, const std::string& text) {
        ClickAt(screen, path);
        engine::EventSystem::Get().InjectText(text);
        Frames(1);
        engine::GameObject* field = At(screen, path);
        ASSERT_TRUE(field && field->GetComponent<engine::InputField>()) << path;
        EXPECT_EQ(field->GetComponent<engine::InputField>()->GetText(), text) << path;
    }

    // --- helpers of the steps ---

    // Prints the shown part of a screen's tree (a help while writing a step: WALK_DUMP=1).
    static void Dump(engine::GameObject* root, int depth = 0) {
        if (!root || !std::getenv("WALK_DUMP"))
            return;
        std::printf("%*s%s%s\n", depth * 2, "", root->Name().c_str(),
                    root->ActiveInHierarchy() ? "" : " (hidden)");
        engine::Transform& t = root->GetTransform();
        for (std::size_t i = 0; i < t.ChildCount(); ++i)
            Dump(&t.GetChild(i)->GetGameObject(), depth + 1);
        std::fflush(stdout);
    }
    // The first shown object of that name under root (depth first), or null.
    static engine::GameObject* FindShown(engine::GameObject* root, std::string_view name) {
        if (!root || !root->ActiveInHierarchy())
            return nullptr;
        if (root->Name() == name)
            return root;
        engine::Transform& t = root->GetTransform();
        for (std::size_t i = 0; i < t.ChildCount(); ++i)
            if (engine::GameObject* found = FindShown(&t.GetChild(i)->GetGameObject(), name))
                return found;
        return nullptr;
    }
    // A tap on the canvas (x right, y up from its bottom-left corner, in canvas units).
    void Tap(float x, float y) {
        engine::EventSystem::Get().InjectClick({x, y}, engine::EventSystem::Space::Canvas);
        Frames(1);
    }
    // The items-obtained popup, when a claim brings it: its picture, then a tap beside its panel.
    void CloseObtained(const std::string& step) {
        if (!FramesUntil([] { return Up(UIType::obtain); }))
            return;
        Frames(12);
        Dump(Screen(UIType::obtain));
        Shot(step + "-obtained");
        Tap(40.0f, 40.0f);
        EXPECT_TRUE(FramesUntil([] { return !Up(UIType::obtain); })) << "the obtained popup closes on a tap";
    }
    // Frames until a toast has gone, so a step's picture shows the screen under it.
    void WaitForToastToGo() {
        EXPECT_TRUE(FramesUntil([] {
            engine::GameObject* toast = UIManager::GetInstance().VerifyCommonUI(UIType::toast);
            return !toast || !toast->ActiveInHierarchy();
        })) << "the toast went";
    }
    // Opens a screen from a main-screen button and waits until it is up.
    void OpenFromMain(const char* button, UIType type, int settle = 15) {
        ASSERT_TRUE(Up(UIType::main));
        ClickAt(Screen(UIType::main), std::string("mainui/") + button);
        ASSERT_TRUE(FramesUntil([type] { return Up(type); })) << button << " opens its screen";
        Frames(settle);  // its opening tween and pictures
        Dump(Screen(type));
    }

    // Runs a claim whose pack the client books from its own tables; what it booked of the
    // currencies is kept apart from the world's.
    void ClientBooks(const std::function<void()>& claim) {
        UserData& user = UserData::GetInstance();
        const std::int64_t coins = user.Coin(), diamonds = user.Diamond();
        claim();
        m_BookedByClient[1] += user.Coin() - coins;
        m_BookedByClient[2] += user.Diamond() - diamonds;
    }

    // --- the checks after each step ---

    // The server's world section as JSON.
    nlohmann::json World(const std::string& section) const {
        return nlohmann::json::parse(m_Lobby.WorldSection(section));
    }
    // The count of an item in the world's player (0 when absent).
    static std::int64_t WorldItem(const nlohmann::json& player, std::int64_t id) {
        for (const auto& pair : player.value("items", nlohmann::json::array()))
            if (pair.is_array() && pair.size() == 2 && pair[0] == id)
                return pair[1].get<std::int64_t>();
        return 0;
    }
    // The player model matches the world's player: currencies and the items the walk touches.
    void ExpectUserMatchesWorld(const std::string& step) {
        if (GlobalManager::GameStatus() == GameStatus::None)
            return;  // not logged in yet
        if (Screen(UIType::danreward))
            return;  // the season reward books its passes one press at a time
        SCOPED_TRACE(step);
        const nlohmann::json player = World("player");
        UserData& user = UserData::GetInstance();
        const auto booked = [this](std::int64_t id) {
            const auto found = m_BookedByClient.find(id);
            return found == m_BookedByClient.end() ? 0 : found->second;
        };
        EXPECT_EQ(user.Coin(), WorldItem(player, 1) + booked(1)) << "coins";
        EXPECT_EQ(user.Diamond(), WorldItem(player, 2) + booked(2)) << "diamonds";
        for (std::int64_t id : m_WatchedItems)
            EXPECT_EQ(user.GetItemCountByID(static_cast<std::int32_t>(id)),
                      WorldItem(player, id) + booked(id))
                << "item " << id;
    }
    // Nothing logged as an error since the last check, and no secret ever.
    void ExpectCleanLog(const std::string& step) {
        SCOPED_TRACE(step);
        std::lock_guard lock(m_LogMutex);
        for (std::size_t i = m_LogChecked; i < m_Log.size(); ++i) {
            const auto& [level, line] = m_Log[i];
            if (level == engine::LogLevel::Error && !Tolerated(line))
                ADD_FAILURE() << "logged as an error: " << line;
            for (const std::string& secret : m_Secrets)
                if (!secret.empty() && line.find(secret) != std::string::npos)
                    ADD_FAILURE() << "a secret in the log: " << line;
        }
        m_LogChecked = m_Log.size();
    }
    // An error line the walk expects (content the repository does not carry yet).
    virtual bool Tolerated(const std::string& line) const {
        for (const std::string& known : m_Tolerated)
            if (line.find(known) != std::string::npos)
                return true;
        return false;
    }
    // Every check of a finished step, then its picture.
    void Step(const std::string& name) {
        Frames(3);
        ExpectUserMatchesWorld(name);
        ExpectCleanLog(name);
        Shot(name);
        m_Steps.push_back(name);
        std::printf("walk step %s at frame %lld\n", name.c_str(), static_cast<long long>(m_FrameCount));
        std::fflush(stdout);
        m_PeakRss = std::max(m_PeakRss, PeakRssMiB());
    }

    TempDir m_Data, m_Packaged, m_Newer, m_Worlds;
    testserver::TestServer m_Lobby{testserver::Options{0, 0, false, WalkWorld(m_Worlds.Path())}};
    testserver::UpdateServer m_Update{m_Packaged.Path().string()};
    platform::http::HttpClient m_Http;
    std::shared_ptr<platform::ScriptedHost> m_Host = std::make_shared<platform::ScriptedHost>();
    platform::ScopedHost m_Scoped{m_Host};
    std::unique_ptr<engine::Engine> m_Engine;
    std::unique_ptr<engine::RenderSystem> m_Render;

    std::mutex m_LogMutex;
    std::vector<std::pair<engine::LogLevel, std::string>> m_Log;
    std::size_t m_LogChecked = 0;
    std::uint64_t m_LogHook = 0;
    std::vector<std::string> m_Secrets{kPassword, kArchivePassword};
    std::vector<std::string> m_Tolerated;
    std::vector<std::int64_t> m_WatchedItems;
    // What the client booked that the loopback world does not hand out itself (the activity claims:
    // the world records the claim, the client books the pack from its own tables), by item id.
    std::map<std::int64_t, std::int64_t> m_BookedByClient;
    std::vector<std::string> m_Steps;
    std::int64_t m_FrameCount = 0;
    double m_PeakRss = 0;
};

}  // namespace e2e
