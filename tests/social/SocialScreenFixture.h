// The social screens against the loopback server over real sockets: the server answers from the
// default world with its social section switched on, the client logs in as the world's player, and
// the screens are made from the real templates of assets/ (loaded within the call) under a
// 1280 x 720 root canvas. The test's thread plays the main thread; every wait is bounded.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/Template.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Capture.h"
#include "engine/render/UIOverlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRegistration.h"

#include "TestServer.h"
#include "World.h"
#include "data/UserData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "foundation/MessageCenter.h"
#include "net/NetServices.h"
#include "net/NetWorkManager.h"
#include "net/RequestManager.h"
#include "net/UserHelper.h"
#include "services/RecordingScreens.h"
#include "social/CheckTipsOfPraise.h"
#include "social/SocialServices.h"
#include "support/TempDir.h"
#include "ui/Dialogs.h"
#include "ui/ScreenTestSupport.h"
#include "ui/UIManager.h"

class SocialScreenFixture : public ::testing::Test {
protected:
    static constexpr auto kWait = std::chrono::milliseconds(10000);

    void SetUp() override {
        // The default world with its social section on.
        std::ifstream source(testserver::World::DefaultFile());
        nlohmann::json world = nlohmann::json::parse(source);
        world["social"]["enabled"] = true;
        Adjust(world);
        m_WorldFile = (dir.Path() / "world.json").string();
        std::ofstream(m_WorldFile) << world.dump();
        server = std::make_unique<testserver::TestServer>(testserver::Options{0, 0, false, m_WorldFile});
        ASSERT_TRUE(server->Start());

        engine::RegisterUIComponents();
        engine::Screen::SetSize(1280, 720);
        engine = std::make_unique<engine::Engine>(&dispatcher);
        canvas = engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
        loader.Synchronous = true;
        LoadTemplates();
        LoadManager::SetLoadAsset(&loader);
        engine::InstallUI();
        InstallSocialServices();
        RegisterDialogComponents();

        net().SetServer("127.0.0.1", server->LobbyPort(), server->BattlePort());
        net().SetClock(clock);
        net().Init();
        for (int slot : {1, 2, 3, 17, 18, 19, 20, 21, 22, 23, 1000})
            UserHelper::GetInstance().RemoveCallBack(static_cast<EmitType>(slot));
        GlobalManager::SetGameStatus(GameStatus::None);
        InstallNetServices();
        engine::GameObject::Create("MessageCenter")->AddComponent<MessageCenter>();
        RequestManager::ResetForTests();
        CheckTipsOfPraise::GetInstance().ResetList();  // no tip switched off by an earlier run
        CheckTipsOfPraise::GetInstance().Init();
        UIManager::GetInstance().ClearAllUnderUseUI();
        UIManager::GetInstance().ClearAllCommonUI();

        LogIn();
    }

    // Opens the lobby session and logs in as the world's player.
    void LogIn() {
        bool open = false;
        RequestManager::TcpConnect([&] { open = true; });
        ASSERT_TRUE(PumpUntil([&] { return open; }));
        bool in = false;
        RequestManager::LoginAndUserInfo(1, "player", "t", "pf", "k", "p", [&] { in = true; });
        ASSERT_TRUE(PumpUntil([&] { return in; }));
    }

#ifdef SOCIAL_SHOTS_DIR  // suites that save pictures name their folder
    // Draws a few frames and saves what the screen shows as <name>.png in the build folder's
    // tests/social/shots, for a person to look at.
    void SavePicture(const std::string& name) {
        for (int i = 0; i < 3; ++i)
            Frame();
        const std::filesystem::path out(SOCIAL_SHOTS_DIR);
        std::filesystem::create_directories(out);
        std::string error;
        const auto shot = engine::CaptureScreen(&error);
        ASSERT_TRUE(shot) << error;
        const std::string file = (out / (name + ".png")).string();
        ASSERT_TRUE(engine::SavePng(*shot, file, &error)) << error;
        std::printf("social picture: %s\n", file.c_str());
    }
#endif

    void TearDown() override {
        UIManager::GetInstance().ClearAllUnderUseUI();
        UIManager::GetInstance().ClearAllCommonUI();
        while (UIManager::GetInstance().BusyCount() > 0)
            UIManager::GetInstance().ShowBusyingUI(false);
        Frame();
        net().Shutdown();
        net().SetClock(nullptr);
        server->Stop();
        GlobalManager::SetGameStatus(GameStatus::None);
        engine::UninstallUI();
        LoadManager::SetLoadAsset(nullptr);
        engine.reset();
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }

    // A test may change the world before the server starts.
    virtual void Adjust(nlohmann::json&) {}

    static NetWorkManager& net() {
        return NetWorkManager::GetInstance();
    }
    static UserData& user() {
        return UserData::GetInstance();
    }

    void Frame() {
        engine->Tick(1.0f / 30.0f);
    }

    bool PumpUntil(const std::function<bool()>& pred) {
        const auto until = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < until) {
            Frame();
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    // Pumps until one more request of the message has reached the server and then until done holds
    // (its answer has landed); without done, for a few dozen frames, which lets an answer that
    // changes nothing visible run.
    bool AnsweredAfter(std::string_view message, std::size_t before,
                       const std::function<bool()>& done = nullptr) {
        if (!PumpUntil([&] { return server->CountLobby(message) > before; }))
            return false;
        if (done)
            return PumpUntil(done);
        for (int i = 0; i < 40; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The open screen of the type, or none.
    engine::GameObject* Open(UIType type) {
        return UIManager::GetInstance().GetUnderUI(type);
    }

    static std::string TextAt(const engine::GameObject* root, std::string_view path) {
        engine::Transform* t = root ? root->GetTransform().Find(path) : nullptr;
        auto* text = t ? t->GetGameObject().GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : std::string("<missing " + std::string(path) + ">");
    }
    static bool ShownAt(const engine::GameObject* root, std::string_view path) {
        engine::Transform* t = root ? root->GetTransform().Find(path) : nullptr;
        return t && t->GetGameObject().ActiveInHierarchy();
    }
    static engine::GameObject* At(const engine::GameObject* root, std::string_view path) {
        engine::Transform* t = root ? root->GetTransform().Find(path) : nullptr;
        return t ? &t->GetGameObject() : nullptr;
    }
    // Clicks the button at path (its persistent and run-time listeners).
    static void Click(const engine::GameObject* root, std::string_view path) {
        engine::GameObject* object = At(root, path);
        ASSERT_TRUE(object) << path;
        auto* button = object->GetComponent<engine::Button>();
        ASSERT_TRUE(button) << path;
        button->onClick.Invoke();
    }
    // The last toast text shown.
    std::string LastToast() {
        engine::GameObject* toast = UIManager::GetInstance().VerifyCommonUI(UIType::toast);
        if (!toast)
            return {};
        auto* text = toast->GetComponentInChildren<engine::Text>(true);
        return text ? text->GetText() : std::string();
    }

    testsupport::TempDir dir;
    std::string m_WorldFile;
    std::unique_ptr<testserver::TestServer> server;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>(1'000'000);
    platform::MainThreadDispatcher dispatcher;
    std::unique_ptr<engine::Engine> engine;
    engine::Canvas* canvas = nullptr;
    HeldLoader loader;
    RecordingScreens screens;
    ScopedService<IScreenService> installedScreens{screens};

private:
    // Every template of the folders the social screens use, by its resource path.
    void LoadTemplates() {
        const std::filesystem::path root(CLIENT_ASSETS_DIR);
        for (const char* folder :
             {"Prefabs/UI/UserInfo", "Prefabs/UI/Rank", "Prefabs/UI/Social", "Prefabs/UI/Common"}) {
            if (!std::filesystem::exists(root / folder))
                continue;
            for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
                if (entry.path().extension() != ".prefab")
                    continue;
                std::ifstream file(entry.path());
                std::stringstream text;
                text << file.rdbuf();
                std::string error;
                auto node = engine::ParseTemplateText(text.str(), &error);
                ASSERT_TRUE(node) << entry.path() << ": " << error;
                loader.Templates[std::string(folder) + "/" + entry.path().filename().string()] = *node;
            }
        }
    }
};
