// The error-code dialogs, the network-failure dialog, the re-login, the return to the lobby, the
// battle time-out dialog and the delay arithmetic, read through the recording doubles of the screen
// and battle services and over real bundles for the scene switches.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include "AssetLoaderFixture.h"
#include "foundation/ErrorCode.h"
#include "foundation/ErrorCodeManager.h"
#include "foundation/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "net/NetServices.h"
#include "net/NetWorkManager.h"
#include "services/RecordingBattle.h"
#include "services/RecordingScreens.h"

namespace {

class FailureDialogsTest : public AssetLoaderFixture {
protected:
    void SetUp() override {
        AssetLoaderFixture::SetUp();
        InstallNetServices();
        BuildStandardContent();
        ui().SetCurrentUI(UIType::main);
        GlobalManager::SetGameStatus(GameStatus::Login);
        engine::SceneManager::RegisterSceneBuilder("Map3", [](engine::Scene&) {});
    }
    void TearDown() override {
        GlobalManager::DestroyMainLoop();
        battle.Started = false;
        GlobalManager::SetGameStatus(GameStatus::None);
        ui().SetCurrentUI(UIType::tips);
        AssetLoaderFixture::TearDown();
    }
    RecordingScreens& ui() { return screens; }
    // Starts a battle whose loop runs (as the per-frame step makes it).
    void StartBattle() {
        GlobalManager::SetGameStatus(GameStatus::Fight);
        battle.Started = true;
        GlobalManager::Update();
        ASSERT_NE(GlobalManager::MainLoop(), nullptr);
    }

    RecordingScreens screens;
    RecordingBattle battle;
    ScopedService<IScreenService> installedScreens{screens};
    ScopedService<IBattleService> installedBattle{battle};
};

TEST_F(FailureDialogsTest, ErrorCodesChooseTheirDialogByRange) {
    struct Case {
        std::int64_t code;
        std::optional<std::string> text;  // none: no dialog
        bool relogin;
    };
    const Case cases[] = {
        {0, std::nullopt, false},
        {-3, std::nullopt, false},
        {1, "系统异常，Code=1,请重新登录", true},
        {ErrorCode::ITEM_NOT_EXISTS, "系统异常，Code=31,请重新登录", true},
        {ErrorCode::INVALID_CONFIG_DATA, "系统异常，Code=1000,请重新登录", true},
        {ErrorCode::USER_NOT_EXISTS, "数据异常，Code=1001", false},
        {(std::int64_t{1} << 32) + 1, "数据异常，Code=4294967297", false},
    };
    for (const auto& c : cases) {
        ui().Calls.clear();
        engine::LogCapture log;
        ErrorCodeManager::GetInstance().DealErrorCode(std::any(c.code));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "error :" + std::to_string(c.code))) << c.code;
        const UICall* tips = ui().LastCall("ShowTipsOneUI");
        ASSERT_EQ(tips != nullptr, c.text.has_value()) << c.code;
        if (!tips)
            continue;
        EXPECT_EQ(tips->Text, *c.text);
        EXPECT_FALSE(tips->BtnText.has_value());
        EXPECT_EQ(static_cast<bool>(tips->Action), c.relogin) << c.code;
    }
}

TEST_F(FailureDialogsTest, APayloadThatIsNotACodeIsLoggedAndIgnored) {
    engine::LogCapture log;
    ErrorCodeManager::GetInstance().DealErrorCode(std::any(std::string("1")));
    ErrorCodeManager::GetInstance().DealErrorCode(std::any());
    ErrorCodeManager::GetInstance().DealErrorCode(std::any(7));  // a 32-bit int is not the slot's type
    EXPECT_EQ(ui().CallCount("ShowTipsOneUI"), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 3u);
}

TEST_F(FailureDialogsTest, TheDataDialogsButtonOnlyClosesIt) {
    ErrorCodeManager::GetInstance().DealErrorCode(std::any(std::int64_t{1001}));
    ui().PressTipsOneButton();
    EXPECT_FALSE(ui().TipsOne().Visible);
    EXPECT_EQ(ui().CallCount("LoadingLoginUI"), 0u);
}

TEST_F(FailureDialogsTest, TheNetworkFailureDialogOffersOnlyQuittingOnTheLoginScreen) {
    ui().SetCurrentUI(UIType::login);
    GlobalManager::ShowReLoginTips();
    EXPECT_EQ(ui().TipsOne().Text, "网络异常，请退出游戏，重新进入！");
    ui().PressTipsOneButton();
    EXPECT_TRUE(engine::Application::QuitRequested());
    EXPECT_EQ(ui().CallCount("LoadingLoginUI"), 0u);
    engine::Application::ResetForTests();

    ui().SetCurrentUI(UIType::main);
    GlobalManager::ShowReLoginTips();
    EXPECT_EQ(ui().TipsOne().Text, "网络异常，请重新登录！");
    ui().PressTipsOneButton();
    EXPECT_EQ(ui().CallCount("LoadingLoginUI"), 1u);
    EXPECT_FALSE(engine::Application::QuitRequested());
}

// From a battle: the battle scene is left, the screens close, the login screen opens, and only once
// it is up is the battle torn down, its loop included.
TEST_F(FailureDialogsTest, ReLoginFromABattleTearsItDownOnceTheLoginScreenIsUp) {
    engine::SceneManager::LoadScene("Map3");
    StartBattle();
    GlobalManager::ReLogin();
    ASSERT_TRUE(FramesUntil([] { return engine::SceneManager::GetActiveScene().Name() == "Start"; }));
    EXPECT_EQ(ui().CallCount("RemoveAllUI"), 1u);
    const UICall* login = ui().LastCall("LoadingLoginUI");
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(battle.Calls.empty());
    ASSERT_NE(GlobalManager::MainLoop(), nullptr);

    login->Action();
    EXPECT_EQ(battle.Calls, std::vector<std::string>{"LeaveRoom"});
    EXPECT_EQ(GlobalManager::MainLoop(), nullptr);
    EXPECT_FALSE(NetWorkManager::GetInstance().IsConneted());
}

TEST_F(FailureDialogsTest, ReLoginOutsideABattleLeavesTheBattleAlone) {
    GlobalManager::ReLogin();
    ui().LastCall("LoadingLoginUI")->Action();
    EXPECT_TRUE(battle.Calls.empty());
}

TEST_F(FailureDialogsTest, ShowMainSwitchesToTheLobbySceneThenOpensTheMainScreen) {
    bool ran = false;
    GlobalManager::ShowMain([&] { ran = true; });
    EXPECT_EQ(ui().CallCount("ShowMainUI"), 0u);
    ASSERT_TRUE(FramesUntil([this] { return ui().CallCount("ShowMainUI") == 1; }));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().Name(), "Start");
    ui().LastCall("ShowMainUI")->Action();
    EXPECT_TRUE(ran);
}

// The battle time-out dialog's button abandons the battle locally and returns to the lobby; it does
// not need a battle loop to exist (the room may still be loading).
TEST_F(FailureDialogsTest, TheBattleTimeOutDialogAbandonsTheBattleLocally) {
    for (const bool loopRunning : {true, false}) {
        ui().Calls.clear();
        battle.Calls.clear();
        if (loopRunning)
            StartBattle();
        else
            GlobalManager::SetGameStatus(GameStatus::Loading);
        GlobalManager::OnKcpOutTime();
        EXPECT_EQ(ui().TipsOne().Text, "网络已断开，请重新进入游戏!");
        ui().PressTipsOneButton();
        EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Login);
        EXPECT_EQ(GlobalManager::MainLoop(), nullptr);
        EXPECT_EQ(battle.Calls, std::vector<std::string>{"LeaveRoom"});
        EXPECT_FALSE(NetWorkManager::GetInstance().IsKcpConneted());
        ASSERT_TRUE(FramesUntil([this] { return ui().CallCount("ShowMainUI") == 1; })) << loopRunning;
    }
}

TEST_F(FailureDialogsTest, ASceneNumberNamesItsResourcePath) {
    EXPECT_EQ(GlobalManager::GetSceneName(3), FileUtils::ConsistResourcePath("3"));
    EXPECT_EQ(GlobalManager::GetSceneName(-1), FileUtils::ConsistResourcePath("-1"));
    EXPECT_TRUE(GlobalManager::GetSceneName(12).ends_with("/Resources/12"));
}

TEST(NetDelay, TheRoundTripLessHalfTheServersProcessingTime) {
    struct Case {
        std::int64_t t0, now, recvtime, sendtime;
        std::int32_t delay;
    };
    const Case cases[] = {
        {5000, 5100, 1000, 1010, 95},
        {5000, 5100, 1000, 1011, 95},  // 11 ms of processing: its half is 5
        {5000, 5000, 1000, 1000, 0},
        {5000, 5002, 1000, 1009, -2},  // a clock step on the server side can make it negative
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobalManager::NetDelay(c.t0, c.now, c.recvtime, c.sendtime), c.delay) << c.sendtime;
    // The server time becomes its send time plus the delay: 1010 + 95.
    EXPECT_EQ(1010 + GlobalManager::NetDelay(5000, 5100, 1000, 1010), 1105);
}

}  // namespace
