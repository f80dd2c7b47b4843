// The connection flows and the lobby facade's error path against the loopback server: login and
// getuser fill the player model, error codes open their dialogs instead of reaching the caller,
// the lobby time-out leads to the re-login prompt, the room flow opens and closes the battle
// session, and the delay measurement sets the server clock.
#include <gtest/gtest.h>

#include "engine/core/Time.h"

#include "ClientFixture.h"
#include "Script.h"
#include "battle/FightManager.h"
#include "data/UserData.h"
#include "net/RequestManager.h"
#include "services/RecordingBattle.h"
#include "services/ScopedService.h"

namespace {

using testserver::Fault;

// Drives the client's connection and request code frame by frame against the fixture's loopback
// server. SetUp resets the statics that outlive a test: the connect counters, the player model and
// the current screen. A test opens the lobby session, logs in where it needs a player, and sets a
// server fault before it sends the request that should meet it. PumpUntil then runs frames until a
// callback's flag or a recorded screen call shows the result.
class LobbyFlowTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        RequestManager::ResetForTests();  // the fixture emptied the slots
        ui().SetCurrentUI(UIType::main);
        // The time-out handling depends on this count, so a value left by an earlier test would
        // change which path a time-out takes.
        GlobalData::TcpConnectTimes = 0;
        GlobalData::KcpConnectTimes = 0;
        auto& user = UserData::GetInstance();
        user.SetUserItem(nullptr);
        user.SetName(std::nullopt);
        user.SetUid(0);
    }
    void TearDown() override {
        ui().SetCurrentUI(UIType::tips);
        ClientFixture::TearDown();
    }
    RecordingScreens& ui() { return screens; }

    void ConnectLobby() {
        bool open = false;
        GlobalManager::ConnectTcp([&] { open = true; });
        ASSERT_TRUE(PumpUntil([&] { return open; }));
    }
    // Needs an open lobby session. Tests read the player model as soon as this returns, so the
    // callback has to come after getuser's reply was stored, not merely after login's.
    void Login() {
        bool done = false;
        RequestManager::LoginAndUserInfo(1, "player", "secret-token", "pf", "pfkey", "secret-pay",
                                         [&] { done = true; });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
    }
};

TEST_F(LobbyFlowTest, LoginThenGetuserFillThePlayerModel) {
    ConnectLobby();
    EXPECT_EQ(GlobalData::TcpConnectTimes, 1);
    EXPECT_TRUE(net().IsConneted());
    Login();
    auto& user = UserData::GetInstance();
    EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Login);
    EXPECT_EQ(user.LoginId(), "player");
    EXPECT_EQ(user.PlatformUserId(), "pid-player");
    EXPECT_EQ(user.Uid(), testserver::Script::kUid);
    EXPECT_EQ(user.Name(), std::optional<std::string>(testserver::Script::kName));
    EXPECT_EQ(user.Coin(), 1000);
    EXPECT_EQ(user.Diamond(), 100);
    EXPECT_EQ(user.SkinId(), 613);  // skin 0 falls back
    EXPECT_EQ(user.BulletId(), 701);
    EXPECT_TRUE(user.Sex());
    // The busy indicator went up for the connect and each request and came down before each result.
    EXPECT_GE(ui().CallCount("ShowBusyingUI"), 4u);
    EXPECT_FALSE(ui().LastCall("ShowBusyingUI")->IsShow);
}

TEST_F(LobbyFlowTest, ErrorCodesOpenTheirDialogAndNeverReachTheCaller) {
    ConnectLobby();
    Login();
    struct Case {
        std::int64_t code;
        std::string text;
    };
    // The whole text is compared because the wording differs by code: 31 and 1000 ask the player
    // to log in again, 1002 only reports the data error.
    for (const Case& c : {Case{31, "系统异常，Code=31,请重新登录"}, Case{1002, "数据异常，Code=1002"},
                          Case{1000, "系统异常，Code=1000,请重新登录"}}) {
        // Without this, the dialog recorded in the previous round would satisfy the wait below at
        // once.
        ui().Calls.clear();
        server.SetFault("buyitem", {Fault::ErrorCode, c.code, 0, 1});
        const auto before = UserData::GetInstance().GetItemCountByID(613);
        bool called = false;
        RequestManager::BuyItem(613, [&] { called = true; });
        ASSERT_TRUE(PumpUntil([&] { return ui().LastCall("ShowTipsOneUI") != nullptr; })) << c.code;
        EXPECT_EQ(ui().LastCall("ShowTipsOneUI")->Text, c.text);
        // A callback that must not come cannot be waited for, so a few more frames give a late one
        // the chance to show up.
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_FALSE(called) << c.code;
        EXPECT_EQ(UserData::GetInstance().GetItemCountByID(613), before) << c.code;
    }
    // Without an error the same request adds the item and calls back.
    bool called = false;
    // No fault is cleared first, so the last one must not outlast its round. The count of exactly
    // 1 afterwards also shows that none of the three refused purchases added an item.
    RequestManager::BuyItem(613, [&] { called = true; });
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    EXPECT_EQ(UserData::GetInstance().GetItemCountByID(613), 1);
}

TEST_F(LobbyFlowTest, TheLobbyTimeOutLeadsToTheReLoginPrompt) {
    ConnectLobby();
    server.SetFault("getservertime", {Fault::Silent});
    GlobalManager::GetNetDelay(nullptr);
    // Time may jump only once the request is out, so that the jump falls into the wait for its
    // reply.
    ASSERT_TRUE(server.WaitForRequest("getservertime", 1, kWait));
    Advance(12);
    ASSERT_TRUE(PumpUntil([&] { return ui().LastCall("ShowTipsOneUI") != nullptr; }));
    EXPECT_EQ(ui().TipsOne().Text, "网络异常，请重新登录！");
    EXPECT_TRUE(net().IsConneted());  // one connect so far: the sessions stay
    // The button does the work here: the session was still open while the dialog showed, and the
    // press closes it and loads the login screen.
    ui().PressTipsOneButton();
    EXPECT_EQ(ui().CallCount("LoadingLoginUI"), 1u);
    EXPECT_FALSE(net().IsConneted());
}

TEST_F(LobbyFlowTest, FromTheThirdConnectOnTheTimeOutClosesTheSessionsFirst) {
    // ConnectLobby adds one, so the count stands at 3 when the request times out, without
    // connecting three times.
    GlobalData::TcpConnectTimes = 2;
    ConnectLobby();
    int chats = 0;
    // Registered only so that its removal can be seen below; the counter itself is not checked.
    helper().AddCallBack(EmitType::SYNC_CHAT, Counter(chats), true);
    server.SetFault("getservertime", {Fault::Silent});
    GlobalManager::GetNetDelay(nullptr);
    ASSERT_TRUE(server.WaitForRequest("getservertime", 1, kWait));
    Advance(12);
    ASSERT_TRUE(PumpUntil([&] { return ui().LastCall("ShowTipsOneUI") != nullptr; }));
    // Closed already, before any button was pressed, unlike after a first connect.
    EXPECT_FALSE(net().IsConneted());
    EXPECT_EQ(GlobalData::TcpConnectTimes, 0);
    EXPECT_FALSE(helper().GetCallBack(EmitType::SYNC_CHAT));  // the slots were emptied
    EXPECT_TRUE(helper().GetCallBack(EmitType::ERRORCODE));   // but not the ones kept for the run
}

TEST_F(LobbyFlowTest, TheRoomFlowOpensAndClosesTheBattleSession) {
    ConnectLobby();
    Login();
    bool inBattle = false;
    GlobalManager::ConnectKcp([&] { inBattle = true; });
    ASSERT_TRUE(PumpUntil([&] { return inBattle; }));
    EXPECT_EQ(GlobalData::KcpConnectTimes, 1);
    EXPECT_TRUE(net().IsKcpConneted());
    EXPECT_EQ(server.CountBattle("connectkcp"), 1u);

    std::shared_ptr<UdpSprotoType::enterarena::response> room;
    RequestManager::EnterRoomRequest(GameType::TimeMode, [&](auto reply) { room = reply; });
    ASSERT_TRUE(PumpUntil([&] { return room != nullptr; }));
    // The server hands back the last request as a general type. The cast gives null if it was a
    // different message, hence the assertion before the field is read.
    auto sent =
        std::dynamic_pointer_cast<const UdpSprotoType::enterarena::request>(server.LastRequest("enterarena"));
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->timelimit());

    const auto coins = UserData::GetInstance().Coin();
    // Switched on by hand so that the check after leaving can see it cleared.
    UserData::GetInstance().SetIsGameMode(true);
    bool left = false;
    RequestManager::LeaveRoomRequest([&] { left = true; });
    ASSERT_TRUE(PumpUntil([&] { return left; }));
    EXPECT_FALSE(UserData::GetInstance().isGameMode());
    // Leaving may pay out coins but must not take any; the amount is left open.
    EXPECT_GE(UserData::GetInstance().Coin(), coins);
    EXPECT_FALSE(net().IsKcpConneted());
}

TEST_F(LobbyFlowTest, TheDelayMeasurementSetsTheServerClock) {
    ConnectLobby();
    // Zeroed so that a value near the present can only come from this measurement.
    GlobalData::ServerTime = 0;
    // An optional keeps "no result yet" apart from a delay of 0 ms, which a loopback round trip
    // can well give.
    std::optional<std::int32_t> delay;
    GlobalManager::GetNetDelay([&](std::int32_t ms) { delay = ms; });
    ASSERT_TRUE(PumpUntil([&] { return delay.has_value(); }));
    EXPECT_GE(*delay, 0);
    const std::int64_t now = engine::Time::UtcMs();
    // Both values are in milliseconds, so the server clock may differ from the local one by up to
    // a minute either way.
    EXPECT_NEAR(static_cast<double>(GlobalData::ServerTime), static_cast<double>(now), 60'000.0);
}

// A battle reply overdue: the dialog's button abandons the battle locally and closes the battle
// session; the server hears no leave-room request.
TEST_F(LobbyFlowTest, TheBattleTimeOutAbandonsTheRoomWithoutALeaveRequest) {
    RecordingBattle battle;
    // Declared after the recorder, so it is destroyed first and the recorder outlives its
    // installation.
    ScopedService<IBattleService> installed{battle};
    ConnectLobby();
    Login();
    bool inBattle = false;
    GlobalManager::ConnectKcp([&] { inBattle = true; });
    ASSERT_TRUE(PumpUntil([&] { return inBattle; }));
    // Login left the status at Login, so without this change the later check for Login would prove
    // nothing.
    GlobalManager::SetGameStatus(GameStatus::Loading);
    server.SetFault("enterarena", {Fault::Silent});
    RequestManager::EnterRoomRequest(GameType::FreeMode, nullptr);
    ASSERT_TRUE(server.WaitForRequest("enterarena", 1, kWait));
    Advance(11);
    // Waits for the exact text, since a lobby time-out opens the same kind of dialog with other
    // wording.
    ASSERT_TRUE(PumpUntil([&] { return ui().TipsOne().Text == "网络已断开，请重新进入游戏!"; }));
    ui().PressTipsOneButton();
    EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Login);
    EXPECT_EQ(battle.Calls, std::vector<std::string>{"LeaveRoom"});
    EXPECT_FALSE(net().IsKcpConneted());
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(server.CountBattle("leavearena"), 0u);
}

TEST_F(LobbyFlowTest, ReConnectTcpOpensAFreshLobbySession) {
    ConnectLobby();
    GlobalManager::ReConnectTcp();
    ASSERT_TRUE(PumpUntil([&] { return net().IsConneted() && server.LobbyConnections() == 1; }));
    // A full round trip shows that the new session carries requests, which the connected flag
    // alone does not.
    auto reply = Request<Protocol::getservertime>();
    EXPECT_TRUE(reply);
}

}  // namespace
