// The first minutes of the client, in process: the real start-up (packaged content made by the
// bundler from assets/, unpacked on the first start), the real screen manager and screens, both
// against the loopback servers (update check over HTTP, the lobby over a WebSocket). The screens are
// driven by pointer events and typed text on their widgets, as a player would.
//
// A new account logs in through the manual panel, names itself on the nickname panel and reaches
// the main screen; after a restart of the client the same account goes straight to the main screen.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/BundleTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Capture.h"
#include "engine/render/UIOverlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIRegistration.h"
#include "platform/host/ScriptedHost.h"
#include "platform/http/HttpClient.h"

#include "TestServer.h"
#include "UpdateServer.h"
#include "World.h"
#include "bundler/Package.h"
#include "data/DataServices.h"
#include "data/StorageData.h"
#include "data/UserData.h"
#include "foundation/AssetsPath.h"
#include "foundation/Drive.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/PlatformUtils.h"
#include "foundation/ResourceManager.h"
#include "foundation/StartObjects.h"
#include "foundation/UpdateUI.h"
#include "net/NetServices.h"
#include "net/NetWorkManager.h"
#include "net/UserHelper.h"
#include "ui/Login.h"
#include "ui/MainUI.h"
#include "ui/NickNameUI.h"
#include "ui/ScreenServices.h"
#include "ui/UIManager.h"

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "908172";
constexpr auto kWait = std::chrono::seconds(20);

// The loopback world with its accounts switched on: a new account has no name until it renames.
std::string AccountsWorld(const fs::path& folder) {
    std::ifstream in(testserver::World::DefaultFile());
    nlohmann::json world = nlohmann::json::parse(in);
    world["accounts"]["enabled"] = true;
    const fs::path file = folder / "world.json";
    testsupport::WriteFile(file, world.dump());
    return file.string();
}

class LoginFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterUIComponents();
        InstallDataServices();
        InstallNetServices();
        InstallScreenServices();
        ASSERT_TRUE(m_Lobby.Start());
        ASSERT_TRUE(m_Update.Start());
        net().SetServer("127.0.0.1", m_Lobby.LobbyPort(), m_Lobby.BattlePort());
        net().Init();
        m_Host->Answer("getChannel", std::string("desktop"));
        engine::Application::SetPersistentDataPath(m_Data.Path().string());
        engine::Application::SetStreamingAssetsPath(m_Packaged.Path().string());
        engine::Application::SetVersion("1.0.0");
        AssetsPath::Instance().Reset();
        AssetsPath::Instance().SetResUrl(m_Update.AssetUrl());
        Drive::ResetConfig();
        Drive::Config().UpdateUrl = m_Update.UpdateUrl();
        Drive::Config().ArchivePassword = kPassword;
        Drive::Config().Http = &m_Http;
        PlatformUtils::ResetCurrentPlatform();
        PlatformUtils::LoginParams.clear();
        MakePackage();
    }

    void TearDown() override {
        UIManager::GetInstance().ClearAllUnderUseUI();
        UIManager::GetInstance().ClearAllCommonUI();
        m_Engine.reset();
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
    }

    static NetWorkManager& net() { return NetWorkManager::GetInstance(); }

    // The client's content (assets/ and the compiled tables), packaged as version 1.0.
    void MakePackage() {
        TempDir content, res;
        fs::copy(CLIENT_ASSETS_DIR, content.Path(), fs::copy_options::recursive);
        fs::create_directories(content.Path() / "Json");
        for (const auto& file : fs::directory_iterator(CLIENT_TABLES_DIR))
            fs::copy_file(file.path(), content.Path() / "Json" / file.path().filename(),
                          fs::copy_options::overwrite_existing);
        // The placeholder pictures the build draws, at the paths the screens load them from.
        nlohmann::json description =
            nlohmann::json::parse(testsupport::ReadFile(content.Path() / "bundles.json"));
        if (fs::exists(fs::path(CLIENT_ART_DIR) / "ui")) {
            // Pictures that assets/ holds already are kept; a folder is listed once.
            fs::copy(fs::path(CLIENT_ART_DIR) / "ui", content.Path() / "Textures/ui",
                     fs::copy_options::recursive | fs::copy_options::skip_existing);
            for (const char* folder : {"Textures/ui/avatar", "Textures/ui/common/small_dan",
                                       "Textures/ui/main_interface", "Textures/ui/weapon"}) {
                const nlohmann::json& listed = description["folders"];
                if (std::find(listed.begin(), listed.end(), folder) == listed.end())
                    description["folders"].push_back(folder);
            }
        }
        const bundler::BuildResult built =
            testsupport::Bundle(content.Path(), res.Path(), description.dump());
        ASSERT_TRUE(built.errors.empty()) << built.errors.front();
        std::string error;
        ASSERT_TRUE(
            bundler::WritePackage(res.Path().string(), m_Packaged.Path().string(), "1.0", kPassword, &error))
            << error;
    }

    // A new process: fresh engine, loader and settings read from disk; the start scene with its
    // start objects; frames until the login screen is up.
    void StartClient() {
        if (m_Engine)
            m_Engine->Shutdown();  // quit: the components' OnApplicationQuit closes the sessions
        m_Engine.reset();
        LoadManager::SetLoadAsset(nullptr);
        ResourceManager::Reset();
        engine::PlayerPrefs::Reset();
        StorageData::GetInstance().Init();
        UpdateUI::ResetForTests();
        UserData::GetInstance().SetName(std::nullopt);
        engine::Screen::SetSize(1280, 720);
        m_Engine = std::make_unique<engine::Engine>();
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

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            m_Engine->Tick(1.0f / 30.0f);
    }
    bool FramesUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < until) {
            m_Engine->Tick(1.0f / 30.0f);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    static engine::GameObject* Screen(UIType type) { return UIManager::GetInstance().GetUnderUI(type); }
    static engine::GameObject* At(engine::GameObject* screen, std::string_view path) {
        engine::Transform* found = screen ? screen->GetTransform().Find(path) : nullptr;
        return found ? &found->GetGameObject() : nullptr;
    }
    static bool Shown(engine::GameObject* screen, std::string_view path) {
        engine::GameObject* object = At(screen, path);
        return object && object->ActiveInHierarchy();
    }

    // A press and release on the middle of a widget, delivered by the next frame.
    void Click(engine::GameObject* screen, std::string_view path) {
        engine::GameObject* widget = At(screen, path);
        ASSERT_TRUE(widget && widget->ActiveInHierarchy()) << path;
        const engine::Vector3 at = widget->GetTransform().Position();
        const engine::Vector3 canvas = engine::GameObject::Find("Canvas")->GetTransform().Position();
        engine::EventSystem::Get().InjectClick({at.x - canvas.x + 640.0f, at.y - canvas.y + 360.0f},
                                               engine::EventSystem::Space::Canvas);
        Frames(1);
    }
    void Type(engine::GameObject* screen, std::string_view path, const std::string& text) {
        Click(screen, path);
        engine::EventSystem::Get().InjectText(text);
        Frames(1);
        EXPECT_EQ(At(screen, path)->GetComponent<engine::InputField>()->GetText(), text) << path;
    }
    void Shot(const std::string& name) {
        Frames(1);
        std::string error;
        const auto picture = engine::CaptureScreen(&error);
        ASSERT_TRUE(picture) << error;
        fs::create_directories(LOGIN_SHOTS_DIR);
        const std::string file = (fs::path(LOGIN_SHOTS_DIR) / (name + ".png")).string();
        ASSERT_TRUE(engine::SavePng(*picture, file, &error)) << error;
        std::printf("%s screen picture: %s\n", name.c_str(), file.c_str());
    }

    // The manual panel: account name, a password, the login button.
    void LogIn(const std::string& account) {
        engine::GameObject* login = Screen(UIType::login);
        ASSERT_TRUE(login);
        ASSERT_TRUE(Shown(login, "Login"));
        Type(login, "Login/username", account);
        Type(login, "Login/password", "secret-pw");
        Click(login, "Login/btn_login");
    }

    TempDir m_Data, m_Packaged, m_Worlds;
    testserver::TestServer m_Lobby{testserver::Options{0, 0, false, AccountsWorld(m_Worlds.Path())}};
    testserver::UpdateServer m_Update{m_Packaged.Path().string()};
    platform::http::HttpClient m_Http;
    std::shared_ptr<platform::ScriptedHost> m_Host = std::make_shared<platform::ScriptedHost>();
    platform::ScopedHost m_Scoped{m_Host};
    std::unique_ptr<engine::Engine> m_Engine;
};

TEST_F(LoginFlowTest, ANewAccountNamesItselfAndLaterGoesStraightToTheLobby) {
    int loginsFinished = 0;
    const EventListener<> finished(&loginsFinished, 1, [&loginsFinished] { ++loginsFinished; });
    EventsDispatcher::AddEventListener(NormalEvent::LoginFinished, finished);
    engine::LogCapture log;
    UserData& user = UserData::GetInstance();

    // First start: unpacked, decoded, the login screen with its manual panel.
    StartClient();
    EXPECT_EQ(Screen(UIType::main), nullptr);
    Shot("login");
    LogIn("newcomer");
    ASSERT_TRUE(FramesUntil([] { return Shown(Screen(UIType::login), "NickNameUI"); }))
        << "the nickname panel";
    EXPECT_EQ(loginsFinished, 1);
    EXPECT_EQ(user.LoginId(), "newcomer");
    EXPECT_EQ(user.PlatformUserId(), "pid-newcomer");
    EXPECT_FALSE(user.Name().has_value()) << "a new account has no name";
    EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Login);
    EXPECT_EQ(Screen(UIType::main), nullptr);

    // The nickname: typed, confirmed; the rename opens the lobby.
    engine::GameObject* login = Screen(UIType::login);
    Type(login, "NickNameUI/nicknameLayer/nicknama_bg/input_nickname", "小明");
    Shot("nickname");
    Click(login, "NickNameUI/nicknameLayer/btn_confirm");
    ASSERT_TRUE(FramesUntil([] {
        engine::GameObject* main = Screen(UIType::main);
        return main && main->GetComponent<MainUI>() && main->GetComponent<MainUI>()->SetUpDone();
    })) << "the main screen";
    EXPECT_EQ(user.Name(), std::optional<std::string>("小明"));
    EXPECT_TRUE(user.isFirstLogin());
    EXPECT_EQ(Screen(UIType::login), nullptr) << "the login screen went";
    EXPECT_EQ(At(Screen(UIType::main), "mainui/main_user_head/Text")->GetComponent<engine::Text>()->GetText(),
              "小明");
    ASSERT_TRUE(FramesUntil([] { return Shown(Screen(UIType::main), "mainui/main_button_email/Image"); }))
        << "the unread mail's reminder lights the mail dot";
    ASSERT_TRUE(FramesUntil([] {
        return Screen(UIType::main)->GetComponent<MainUI>()->Role.Get() != nullptr;
    })) << "the character arrived";
    Frames(10);  // the pictures' bundles open one per frame
    Shot("main");

    // Quit and start again: the same account is known by its name.
    StartClient();
    EXPECT_EQ(Screen(UIType::main), nullptr);
    LogIn("newcomer");
    ASSERT_TRUE(FramesUntil([] { return Screen(UIType::main) != nullptr; })) << "straight to the main screen";
    EXPECT_EQ(loginsFinished, 2);
    EXPECT_EQ(user.Name(), std::optional<std::string>("小明"));
    Frames(3);
    EXPECT_EQ(Screen(UIType::login), nullptr);

    EXPECT_FALSE(log.Contains("secret-pw")) << "the password is never logged";
    EventsDispatcher::RemoveEventListener(NormalEvent::LoginFinished, finished);
    engine::UninstallUI();
}

}  // namespace
