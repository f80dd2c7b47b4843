// The activity window and the season reward against the loopback server over real sockets: the
// sample tables, a headless engine with a 1280 x 720 root canvas, the screen templates of assets/
// loaded at once by a held loader, and one manual clock for the session and the server clock.
//
// Each test starts the server with a world of its own (the default world with edits) and reads the
// player from it through getuser, so the client and the server agree. Main thread = the test's.
#pragma once

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventData.h"

#include "TestServer.h"
#include "World.h"
#include "data/FileUtilsLookups.h"
#include "data/UserData.h"
#include "foundation/GlobalData.h"
#include "foundation/MessageCenter.h"
#include "net/NetServices.h"
#include "net/NetWorkManager.h"
#include "net/RequestManager.h"
#include "net/UserHelper.h"
#include "shop/ShopServices.h"
#include "shop/ShopTestSupport.h"
#include "support/TempDir.h"
#include "ui/Dialogs.h"
#include "ui/ScreenServices.h"
#include "ui/ScreenTestSupport.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

class ActivityFixture : public ScreenTest {
public:
    static constexpr auto kWait = std::chrono::milliseconds(10000);

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        shoptest::LoadSampleTables();
        InstallFileUtilsLookups();  // item pictures by the tables
        ScreenTest::SetUp();
        RegisterDialogComponents();
        InstallShopServices();
        m_Loader.Synchronous = true;
        for (const char* path : {"Prefabs/UI/SignIn/SignInOfWeekUI.prefab",
                                 "Prefabs/UI/SignIn/listItem.prefab", "Prefabs/UI/SignIn/signinRow.prefab",
                                 "Prefabs/UI/SignIn/task_item.prefab", "Prefabs/UI/SignIn/GiftViewUI.prefab",
                                 "Prefabs/UI/Rank/RankRewardUI.prefab", "Prefabs/UI/Common/TipsUI.prefab",
                                 "Prefabs/UI/Common/TipsOneUI.prefab", "Prefabs/UI/Common/TipsTwoUI.prefab",
                                 "Prefabs/UI/UserInfo/toast.prefab", "Prefabs/UI/Busying/BusyingUI.prefab"}) {
            std::ifstream file(std::string(CLIENT_ASSETS_DIR) + "/" + path);
            std::stringstream text;
            text << file.rdbuf();
            std::string error;
            auto node = engine::ParseTemplateText(text.str(), &error);
            ASSERT_TRUE(node) << path << ": " << error;
            m_Loader.Templates[path] = *node;
        }
        m_Clock = std::make_shared<engine::ManualClock>(1'000'000);
        m_ScopedClock = std::make_unique<engine::ScopedClock>(m_Clock);
        GlobalData::ServerTime = 0;
    }

    void TearDown() override {
        if (m_Server) {
            net().Shutdown();
            net().SetClock(nullptr);
            m_Server->Stop();
        }
        m_ScopedClock.reset();
        ScreenTest::TearDown();
    }

    // Starts the server with the default world changed by edit, connects, and fills the player
    // model from getuser.
    void StartServer(const std::function<void(nlohmann::json& world)>& edit = nullptr) {
        std::ifstream in(testserver::World::DefaultFile());
        nlohmann::json world = nlohmann::json::parse(in);
        if (edit)
            edit(world);
        const std::string file = m_Dir / "world.json";
        std::ofstream(file) << world.dump();
        m_Server = std::make_unique<testserver::TestServer>(testserver::Options{0, 0, false, file});
        ASSERT_TRUE(m_Server->Start());
        net().SetServer("127.0.0.1", m_Server->LobbyPort(), m_Server->BattlePort());
        net().SetClock(m_Clock);
        net().Init();
        for (int slot : {1, 2, 3, 17, 18, 19, 20, 21, 22, 23, 1000})
            UserHelper::GetInstance().RemoveCallBack(static_cast<EmitType>(slot));
        RequestManager::ResetForTests();
        InstallNetServices();
        InstallScreenServices();
        engine::GameObject::Create("MessageCenter")->AddComponent<MessageCenter>();
        bool open = false;
        UserHelper::GetInstance().Connect([&open](std::any) { open = true; });
        ASSERT_TRUE(PumpUntil([&] { return open; }));
        UserHelper::GetInstance().RemoveCallBack(EmitType::CONNET);
        bool filled = false;
        RequestManager::UserInfoRequest("pf", "pfkey", "pay", [&filled] { filled = true; });
        ASSERT_TRUE(PumpUntil([&] { return filled; }));
    }

    static NetWorkManager& net() { return NetWorkManager::GetInstance(); }
    testserver::TestServer& server() { return *m_Server; }

    // Ticks frames until pred holds (bounded).
    bool PumpUntil(const std::function<bool()>& pred) {
        const auto until = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < until) {
            Tick();
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    // Waits until the server has seen count requests of message, then pumps until done holds (the
    // reply's effect; none: the server keeps silent and a few frames pass instead).
    bool WaitReply(const char* message, std::size_t count, const std::function<bool()>& done) {
        if (!m_Server->WaitForRequest(message, count, kWait))
            return false;
        if (!done) {
            Tick(10);
            return true;
        }
        return PumpUntil(done);
    }
    // Ticks until the next frame whose number is a multiple of 60 has run.
    void TickToRefresh() {
        do
            Tick();
        while (engine::Time::FrameCount() % 60 != 0);
    }

    // The server clock as fetched at utcMs, now.
    void SetServerClock(std::int64_t utcMs) { GlobalData::SetServerTime(utcMs); }

    // A click on obj as the event system delivers it: its button (when interactable) and its
    // trigger.
    static void Click(engine::GameObject* obj) {
        ASSERT_NE(obj, nullptr);
        engine::PointerEventData data;
        if (auto* button = obj->GetComponent<engine::Button>())
            button->OnPointerClick(data);
        if (auto* trigger = obj->GetComponent<UIEventTrigger>())
            trigger->OnPointerClick(data);
    }
    static std::string TextOf(engine::GameObject* obj) {
        auto* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : std::string("<none>");
    }

    std::shared_ptr<engine::ManualClock> m_Clock;
    std::unique_ptr<engine::ScopedClock> m_ScopedClock;
    std::unique_ptr<testserver::TestServer> m_Server;
    testsupport::TempDir m_Dir;
};
