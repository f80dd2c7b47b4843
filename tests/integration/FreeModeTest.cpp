// A free-mode battle from the lobby against the loopback server, on the client's real content: the
// main screen's free-mode button enters a room, Map3 loads and starts, 10 s of key frames run, the
// battle is drawn and saved as a picture, and leaving returns to the main screen; nothing is logged
// as an error on the way.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/SkeletonComponents.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Capture.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRegistration.h"

#include "BattleRoomFixture.h"
#include "TempDir.h"
#include "battle/FightManager.h"
#include "battle/SceneData.h"
#include "battle/SyncData.h"
#include "bundler/Bundler.h"
#include "data/UserData.h"
#include "foundation/AssetsPath.h"
#include "foundation/LoadAssetBundles.h"
#include "foundation/LoadManager.h"
#include "foundation/ResourceManager.h"
#include "shop/ShopServices.h"
#include "social/ChatUI.h"
#include "social/SocialServices.h"
#include "tools/tablec/TableSamples.h"
#include "ui/ScreenServices.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

// Content of other screens and of the actors that the repository does not carry yet: its absence is
// logged while the lobby and the room load. Anything else logged as an error fails the test.
bool NotShippedYet(const std::string& line) {
    for (const char* missing : {"Prefabs/UI/Chat/MiniChatUI.prefab", "Textures/ui/avatar/",
                                "Textures/ui/main_interface/", "Prefabs/UI/FightUI/InfoPanel.prefab",
                                "Prefabs/UI/FightUI/FastResultUI.prefab", "Prefabs/effects/dazzle_light/"})
        if (line.find(missing) != std::string::npos && (line.starts_with("assetbundlefile name == ") ||
                                                        line.starts_with("UIManager: no screen arrived") ||
                                                        line.starts_with("pool: cannot make an object from")))
            return true;
    return false;
}

class FreeModeTest : public BattleRoomFixture {
protected:
    void SetUp() override {
        BattleRoomFixture::SetUp();
        int decoded = 0;
        DecodeCompiledTables(GameConfigManager::GetInstance(), decoded);  // as the start-up loads them
        GameConfigManager::GetInstance().SetTextLoader(nullptr);
        engine::Application::SetPersistentDataPath(data.Path().string());
        AssetsPath::Instance().Reset();
        ResourceManager::Reset();
        const auto built = bundler::BuildBundles(CLIENT_ASSETS_DIR, (data.Path() / "Res").string());
        for (const auto& e : built.errors)
            ADD_FAILURE() << "bundler: " << e;
        ASSERT_TRUE(built.ok);
        engine::GameObject* host = engine::GameObject::Create("Loader");
        engine::Object::DontDestroyOnLoad(host);
        LoadManager::SetLoadAsset(host->AddComponent<LoadAssetBundles>());
        InstallScreenServices();  // the real screens, with what the launcher installs of the others
        InstallSocialServices();
        RegisterChatScreens();
        InstallShopServices();
        UserData& user = UserData::GetInstance();
        user.SetUid(10001);
        user.SetName(std::string("tester"));
        logHook = engine::Log::AddMessageHook([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error && inBattle)
                errors.emplace_back(line);
        });
        Connect();
        GlobalManager::SetGameStatus(GameStatus::Login);
    }
    void TearDown() override {
        engine::Log::RemoveMessageHook(logHook);
        GlobalManager::DestroyMainLoop();
        FightManager::GetInstance().LeaveRoom();
        LoadManager::SetLoadAsset(nullptr);
        ResourceManager::Reset();
        AssetsPath::Instance().Reset();
        engine::Application::ResetForTests();
        BattleRoomFixture::TearDown();
    }

    engine::GameObject* MainScreen() { return UIManager::GetInstance().GetUnderUI(UIType::main); }

    testsupport::TempDir data;
    // Errors are collected from the click until the lobby scene is back (the lobby's own screens are
    // tested elsewhere).
    bool inBattle = false;
    std::vector<std::string> errors;
    std::uint64_t logHook = 0;
};

TEST_F(FreeModeTest, TheFreeModeButtonPlaysARoomAndLeavesBackToTheMainScreen) {
    GlobalManager::ShowMain(nullptr);
    engine::Transform* button = nullptr;
    UIEventTrigger* trigger = nullptr;
    ASSERT_TRUE(RoomUntil([&] {  // the screen binds its buttons when it starts
        button = MainScreen() ? MainScreen()->GetTransform().Find("mainui/main_button_freemode") : nullptr;
        trigger = button ? button->GetGameObject().GetComponent<UIEventTrigger>() : nullptr;
        return trigger != nullptr && static_cast<bool>(trigger->onClick);
    }));
    inBattle = true;
    trigger->onClick.Invoke(&button->GetGameObject());
    EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Loading);

    FightManager& fight = FightManager::GetInstance();
    ASSERT_TRUE(RoomUntil([&] { return fight.GameStart; }));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().Name(), "Map3");
    EXPECT_EQ(SceneData::GetInstance().Name, "Map3");
    EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Fight);

    // 10 s of key frames.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::int32_t first = SyncData::Instance().CurrentFrame;
    ASSERT_TRUE(RoomUntil([&] { return std::chrono::steady_clock::now() >= until; }, 100000));
    EXPECT_GE(SyncData::Instance().CurrentFrame - first, 150);  // about 200, less on a loaded machine
    EXPECT_EQ(MainScreen(), nullptr);

    std::string error;
    const auto shot = engine::CaptureScreen(&error);
    ASSERT_TRUE(shot) << error;
    const std::filesystem::path out(BATTLE_SHOTS_DIR);
    std::filesystem::create_directories(out);
    ASSERT_TRUE(engine::SavePng(*shot, (out / "freemode.png").string(), &error)) << error;

    // The attack button fires: the server's key frame brings the attack back, and 0.4 s later the
    // bullet flies over the map.
    engine::Input::PressButton("Attack");
    ASSERT_TRUE(RoomUntil([&] { return fight.FightInfo()->BulletContainer().Count() > 0; }));
    engine::Input::ReleaseButton("Attack");
    const float muzzle = fight.FightInfo()->BulletContainer().BulletDic().front().second->Where().x;
    ASSERT_TRUE(RoomUntil([&] {  // well on its way
        const auto& bullets = fight.FightInfo()->BulletContainer().BulletDic();
        return bullets.empty() || std::abs(bullets.front().second->Where().x - muzzle) > 2.0f;
    }));
    const auto flying = engine::CaptureScreen(&error);
    ASSERT_TRUE(flying) << error;
    ASSERT_TRUE(engine::SavePng(*flying, (out / "freemode-attack.png").string(), &error)) << error;
    ASSERT_TRUE(RoomUntil([&] { return fight.FightInfo()->BulletContainer().Count() == 0; }, 100000));
    EXPECT_GE(
        fight.EffectPool().ParkedCount("boom_bomb") + fight.GetEffectLayer()->GetTransform().ChildCount(),
        1u);

    GlobalManager::LeaveRoom(nullptr);  // the result screen's return button
    ASSERT_TRUE(RoomUntil([&] { return engine::SceneManager::GetActiveScene().Name() == "Start"; }));
    inBattle = false;
    ASSERT_TRUE(RoomUntil([&] { return MainScreen() != nullptr; }));
    EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Login);
    EXPECT_EQ(fight.FightInfo(), nullptr);
    for (const std::string& line : errors)
        if (!NotShippedYet(line))
            ADD_FAILURE() << "logged as an error: " << line;
}

// The room of the free-mode button holds the world's robots; the first key frame names this client
// main client, so it fills the room up to eight actors with robots of its own and runs them: their
// wishes go to the server and come back as their actions, and they walk.
TEST_F(FreeModeTest, AsMainClientTheClientFillsTheRoomWithRobotsAndRunsThem) {
    GlobalManager::ShowMain(nullptr);
    engine::Transform* button = nullptr;
    UIEventTrigger* trigger = nullptr;
    ASSERT_TRUE(RoomUntil([&] {
        button = MainScreen() ? MainScreen()->GetTransform().Find("mainui/main_button_freemode") : nullptr;
        trigger = button ? button->GetGameObject().GetComponent<UIEventTrigger>() : nullptr;
        return trigger != nullptr && static_cast<bool>(trigger->onClick);
    }));
    inBattle = true;
    trigger->onClick.Invoke(&button->GetGameObject());
    FightManager& fight = FightManager::GetInstance();
    ASSERT_TRUE(RoomUntil([&] { return fight.GameStart; }));
    ASSERT_TRUE(RoomUntil([&] { return fight.IsMainClient; }));

    // The generation: one upload with the new robots, 8 actors in all once the server lists them.
    ASSERT_TRUE(RoomUntil([&] { return server.CountBattle("uploadrobotaction") >= 1; }));
    const auto generated = std::dynamic_pointer_cast<const UdpSprotoType::uploadrobotaction::request>(
        server.LastRequest("uploadrobotaction"));
    ASSERT_TRUE(generated && generated->newrobots());
    for (const auto& robot : *generated->newrobots()) {
        EXPECT_GE(robot->uid(), 100);
        EXPECT_LT(robot->uid(), 999);
        EXPECT_FALSE(robot->name().empty());
    }
    ASSERT_TRUE(RoomUntil([&] { return fight.FightInfo()->ActorEntityDic().Count() == 8u; }));
    EXPECT_EQ(fight.FightInfo()->AIPlayerQueue().size(), 7u);
    std::size_t ours = 0;  // the player's and the server's robots are the others
    for (const auto& entry : fight.FightInfo()->ActorEntityDic().Entries())
        ours += entry.first >= 100 && entry.first < 999 ? 1 : 0;
    EXPECT_EQ(generated->newrobots()->size(), ours);

    // The robots' wishes reach the server and the robots walk.
    std::vector<float> start;
    for (const auto& robot : fight.FightInfo()->AIPlayerQueue())
        start.push_back(robot->Obj ? robot->Obj.Get()->GetTransform().Position().x : 0.0f);
    const std::size_t uploads = server.CountBattle("uploadrobotaction");
    ASSERT_TRUE(RoomUntil([&] { return server.CountBattle("uploadrobotaction") >= uploads + 4; }));
    ASSERT_TRUE(RoomUntil(
        [&] {
            std::size_t i = 0;
            for (const auto& robot : fight.FightInfo()->AIPlayerQueue()) {
                if (robot->Obj && std::fabs(robot->Obj.Get()->GetTransform().Position().x - start[i]) > 1.0f)
                    return true;
                ++i;
            }
            return false;
        },
        600));

    GlobalManager::LeaveRoom(nullptr);
    ASSERT_TRUE(RoomUntil([&] { return engine::SceneManager::GetActiveScene().Name() == "Start"; }));
    inBattle = false;
    for (const std::string& line : errors)
        if (!NotShippedYet(line))
            ADD_FAILURE() << "logged as an error: " << line;
}

}  // namespace
