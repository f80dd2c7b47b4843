// Push routing, the main-thread hand-off and the faults the socket thread must survive, against
// the loopback server.
#include <future>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

#include "ClientFixture.h"
#include "Script.h"

namespace {

using testserver::Fault;

class RoutingTest : public ClientFixture {};

TEST_F(RoutingTest, APushWithoutItsSlotIsDroppedNotKept) {
    Connect();
    auto remind = std::make_shared<SprotoType::msgremind::request>();
    remind->SetTypes(1);
    ASSERT_TRUE(server.PushLobby(Protocol::msgremind::Tag, remind.get()));
    ASSERT_TRUE(Request<Protocol::heartbeat>());  // the push, sent first, has been handled by now
    int reminded = 0;
    helper().AddCallBack(EmitType::SYNC_MSGREMIND, Counter(reminded), true);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(reminded, 0);

    ASSERT_TRUE(server.PushLobby(Protocol::msgremind::Tag, remind.get()));
    ASSERT_TRUE(PumpUntil([&] { return reminded == 1; }));
    ASSERT_TRUE(Request<Protocol::heartbeat>());
    EXPECT_EQ(reminded, 1);
}

TEST_F(RoutingTest, BattlePushesReachTheirSlotsOnlyInLoadingOrFight) {
    Connect();
    OpenBattle(false);
    int frames = 0, timeups = 0;
    helper().AddCallBack(EmitType::SYNC_PLAYERACTIONS, Counter(frames), true);
    helper().AddCallBack(EmitType::SYNC_TIMEUP, Counter(timeups), true);
    UdpSprotoType::FrameActions frame;
    frame.SetFrame(1);

    GlobalManager::SetGameStatus(GameStatus::Login);
    ASSERT_TRUE(server.PushBattle(UdpProtocol::syncactions::Tag, &frame));
    // A reply on the same session, sent after the push, shows the push was handled.
    bool answered = false;
    helper().KcpSend<UdpProtocol::enterarena>(std::make_shared<UdpSprotoType::enterarena::request>(),
                                              [&](std::any) { answered = true; });
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
    EXPECT_EQ(frames, 0);

    GlobalManager::SetGameStatus(GameStatus::Loading);
    ASSERT_TRUE(server.PushBattle(UdpProtocol::syncactions::Tag, &frame));
    ASSERT_TRUE(PumpUntil([&] { return frames == 1; }));
    GlobalManager::SetGameStatus(GameStatus::Fight);
    UdpSprotoType::timeup::request timeup;
    ASSERT_TRUE(server.PushBattle(UdpProtocol::timeup::Tag, &timeup));
    ASSERT_TRUE(PumpUntil([&] { return timeups == 1; }));
}

TEST_F(RoutingTest, OneLobbyResultAndUpToFiftyBattleResultsPerFrame) {
    Connect();
    OpenBattle(false);
    int lobby = 0, battle = 0;
    for (int i = 0; i < 3; ++i)
        helper().Send<Protocol::getservertime>(nullptr, Counter(lobby));
    GlobalManager::SetGameStatus(GameStatus::Fight);
    helper().AddCallBack(EmitType::SYNC_PLAYERACTIONS, Counter(battle), true);
    UdpSprotoType::FrameActions frame;
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(server.PushBattle(UdpProtocol::syncactions::Tag, &frame));

    // Let everything arrive without running a frame (one package per session per 20 ms pass).
    const auto until = std::chrono::steady_clock::now() + kWait;
    while ((pump->TcpQueueCount() < 3 || pump->KcpQueueCount() < 60) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(pump->TcpQueueCount(), 3u);
    ASSERT_EQ(pump->KcpQueueCount(), 60u);
    Frame();
    EXPECT_EQ(lobby, 1);
    EXPECT_EQ(battle, 50);
    Frame();
    EXPECT_EQ(lobby, 2);
    EXPECT_EQ(battle, 60);
    Frame();
    EXPECT_EQ(lobby, 3);
}

// Each fault leaves a live client that says what happened; the next request is still answered.
TEST_F(RoutingTest, BadPackagesAreLoggedAndDroppedAndTheThreadGoesOn) {
    Connect();
    const std::pair<Fault, const char*> cases[] = {{Fault::Garbage, "lobby package dropped"},
                                                   {Fault::UnknownSession, "lobby package dropped"}};
    for (const auto& [fault, text] : cases) {
        SCOPED_TRACE(text);
        engine::LogCapture log;
        server.SetFault("getservertime", {fault, 0, 0, 1});
        int called = 0;
        helper().Send<Protocol::getservertime>(nullptr, Counter(called));
        ASSERT_TRUE(PumpUntil([&] { return log.Contains(engine::LogLevel::Error, text); }));
        ASSERT_TRUE(Request<Protocol::getservertime>());
        EXPECT_TRUE(net().IsConneted());
        EXPECT_EQ(called, 0);
    }
}

TEST_F(RoutingTest, AFailingPushHandlerIsLoggedAndTheThreadGoesOn) {
    Connect();
    engine::LogCapture log;
    net().AddResHandler<SprotoType::login::request>(
        [](NetWorkManager::Body) { throw std::runtime_error("handler broke"); });
    SprotoType::login::request strange;
    ASSERT_TRUE(server.PushLobby(Protocol::login::Tag, &strange));
    ASSERT_TRUE(PumpUntil([&] { return log.Contains(engine::LogLevel::Error, "handler broke"); }));
    ASSERT_TRUE(Request<Protocol::getservertime>());
    net().AddResHandler<SprotoType::login::request>(nullptr);
}

TEST_F(RoutingTest, AServerCloseRaisesTheCloseSlotAndTheClientConnectsAgain) {
    Connect();
    int closed = 0, errors = 0;
    helper().AddCallBack(EmitType::DISCONNET, Counter(closed), true);
    helper().AddCallBack(EmitType::ERROR, Counter(errors), true);
    server.CloseLobby(1000);
    ASSERT_TRUE(PumpUntil([&] { return closed == 1; }));
    EXPECT_FALSE(net().IsConneted());
    EXPECT_EQ(errors, 0);

    Connect();
    ASSERT_TRUE(Request<Protocol::getservertime>());
    // A disconnect the client asks for raises nothing.
    helper().DisConnect();
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(closed, 1);
}

// The connection ends under a queued request: the socket thread's send fails before the close
// event has ended the session. Two holds make the order certain: the socket thread waits in a reply
// handler while the request is queued and the server closes; the WebSocket's close event waits at
// its first log line (before it looks at the session) until the failed send has been reported.
// A request that fails to leave because the server is closing the connection is dropped quietly:
// the close itself ends the session and tells the player (close slot), never the error slot.
TEST_F(RoutingTest, ASendThatFailsDuringAServerCloseLeavesTheReportToTheClose) {
    Connect();
    int closed = 0;
    std::vector<std::string> errors;
    helper().AddCallBack(EmitType::DISCONNET, Counter(closed), true);
    helper().AddCallBack(
        EmitType::ERROR, [&](std::any what) { errors.push_back(std::any_cast<std::string>(what)); }, true);

    struct Gates {
        Gate inHandler, connectionEnded, releaseClose;
    };
    const auto gates = std::make_shared<Gates>();
    const auto hook = engine::Log::AddMessageHook([gates](engine::LogLevel, std::string_view line) {
        if (line.find("Socket was Closed (status") == std::string_view::npos)
            return;
        gates->connectionEnded.Open();
        gates->releaseClose.Wait(kWait);
    });
    net().AddRequest<Protocol::getservertime>(nullptr, true, [gates](NetWorkManager::Body) {
        gates->inHandler.Open();
        gates->connectionEnded.Wait(kWait);
    });
    engine::LogCapture log;
    bool held = gates->inHandler.Wait(kWait);
    int replies = 0;
    helper().Send<Protocol::getservertime>(nullptr, Counter(replies), false);  // queued, not yet sent
    server.CloseLobby(1000);
    held = held && gates->connectionEnded.Wait(kWait);
    const bool dropped = held && PumpUntil([&] { return log.Contains("lobby request not sent"); });
    gates->releaseClose.Open();
    engine::Log::RemoveMessageHook(hook);
    ASSERT_TRUE(held);
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(PumpUntil([&] { return closed == 1; }));

    EXPECT_FALSE(net().IsConneted());
    EXPECT_FALSE(log.Contains("Socket was Closed,Error=send failed"));
    EXPECT_EQ(server.CountLobby("getservertime"), 1u);  // the queued request never left
    EXPECT_EQ(net().TcpHandleCount(), 0u);
    net().Shutdown();
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(closed, 1);  // the player is told once
    EXPECT_EQ(replies, 0);

    net().Init();
    Connect();
    ASSERT_TRUE(Request<Protocol::getservertime>());
}

TEST_F(RoutingTest, ASecondInitKeepsThePushTable) {
    Connect();
    net().Init();
    EXPECT_FALSE(net().IsConneted());
    Connect();
    int reminded = 0;
    helper().AddCallBack(EmitType::SYNC_MSGREMIND, Counter(reminded), true);
    SprotoType::msgremind::request remind;
    ASSERT_TRUE(server.PushLobby(Protocol::msgremind::Tag, &remind));
    ASSERT_TRUE(PumpUntil([&] { return reminded == 1; }));
}

// Each pass sleeps 20 ms, so one thread cannot make more than window / 20 + 1 passes in a window.
TEST_F(RoutingTest, ConnectingAgainLeavesOneSocketThread) {
    Connect();
    net().DisConnect();
    Connect();
    Connect();  // without a disconnect in between
    const auto start = std::chrono::steady_clock::now();
    const auto before = net().PassCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto passes = net().PassCount() - before;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_LE(passes, static_cast<std::uint64_t>(elapsed / 20 + 2));
    EXPECT_TRUE(PumpUntil([&] { return server.LobbyConnections() == 1; }));
    ASSERT_TRUE(Request<Protocol::getservertime>());
}

TEST_F(RoutingTest, LoginNeverLogsTheTokens) {
    engine::LogCapture log;
    Connect();
    auto login = std::make_shared<SprotoType::login::request>();
    login->SetPlatform(1);
    login->SetAccount("player");
    login->SetAccesstoken("ACCESS-7f3a9");
    auto reply = Request<Protocol::login>(login);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->account(), "pid-player");
    auto getuser = std::make_shared<SprotoType::getuser::request>();
    getuser->SetPaytoken("PAY-51c2e");
    getuser->SetPf("pf");
    getuser->SetPfkey("pfkey");
    auto user = Request<Protocol::getuser>(getuser);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id(), testserver::Script::kUid);
    for (const auto& [level, line] : log.Lines()) {
        EXPECT_EQ(line.find("ACCESS-7f3a9"), std::string::npos) << line;
        EXPECT_EQ(line.find("PAY-51c2e"), std::string::npos) << line;
    }
    EXPECT_TRUE(log.Contains("testserver: lobby login"));  // the server did log the request
}

}  // namespace

// The lobby receive queue holds what the socket thread has not decoded yet (one package a pass) up
// to its capacity: a flood beyond it is dropped and logged once, and the session goes on.
TEST_F(RoutingTest, AFloodOfLobbyPackagesBeyondTheQueueIsDroppedAndLoggedOnce) {
    Connect();
    engine::LogCapture log;
    const std::vector<std::uint8_t> junk{0xFF, 0x05, 0xDE, 0xAD};  // not a package: logged and dropped
    for (std::size_t i = 0; i < NetWorkManager::kReceiveQueueCapacity + 500; ++i)
        ASSERT_TRUE(server.SendLobbyRaw(junk));
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("\"lobby packages\""); }));
    std::size_t lines = 0;
    for (const auto& [level, text] : log.Lines())
        lines += text.find("\"lobby packages\"") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(net().IsConneted());

    // What the old connection left undecoded is not decoded on the next one.
    net().DisConnect();
    Connect();
    engine::LogCapture after;
    WaitPasses(20);
    EXPECT_FALSE(after.Contains("lobby package dropped"));
    ASSERT_TRUE(Request<Protocol::heartbeat>());
}
