// Heartbeats, time-outs and error replies of the two sessions against the loopback server.
#include <fmt/format.h>

#include "engine/core/Log.h"

#include "ClientFixture.h"

namespace {

using testserver::Fault;
using testserver::FaultRule;

class SessionTest : public ClientFixture {
protected:
    // No further request of the message reaches the server within a few passes.
    void ExpectNoMore(std::string_view message, std::size_t count) {
        WaitPasses(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(server.CountLobby(message) + server.CountBattle(message), count) << message;
    }
};

TEST_F(SessionTest, LobbyHeartbeatAtOnceAfterLoginThenEveryTwentyFirstSecond) {
    Connect();
    auto login = std::make_shared<SprotoType::login::request>();
    login->SetPlatform(1);
    login->SetAccount("player");
    login->SetAccesstoken("token");
    ASSERT_TRUE(Request<Protocol::login>(login));
    net().SetTcpHeartBeat(true);  // what the login reply does

    ASSERT_TRUE(server.WaitForRequest("heartbeat", 1, kWait));
    Advance(20);
    ExpectNoMore("heartbeat", 1);
    Advance(1);
    ASSERT_TRUE(server.WaitForRequest("heartbeat", 2, kWait));
    Advance(20);
    ExpectNoMore("heartbeat", 2);
    Advance(1);
    ASSERT_TRUE(server.WaitForRequest("heartbeat", 3, kWait));
}

TEST_F(SessionTest, LobbyTimeOutAfterMoreThanElevenSecondsFiresOnce) {
    Connect();
    int timeouts = 0;
    helper().AddTcpOutTimeHandler(Counter(timeouts));
    server.SetFault("getservertime", {Fault::Silent});
    int replies = 0;
    helper().Send<Protocol::getservertime>(nullptr, Counter(replies));
    ASSERT_TRUE(server.WaitForRequest("getservertime", 1, kWait));

    Advance(11);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(timeouts, 0);
    Advance(1);
    ASSERT_TRUE(PumpUntil([&] { return timeouts == 1; }));
    Advance(5);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(replies, 0);
    EXPECT_TRUE(net().IsConneted());  // the manager itself does not disconnect
}

TEST_F(SessionTest, AnyLobbyReplyClearsTheTimeOutStamp) {
    Connect();
    int timeouts = 0;
    helper().AddTcpOutTimeHandler(Counter(timeouts));
    server.SetFault("getservertime", {Fault::Silent, 0, 0, 1});
    helper().Send<Protocol::getservertime>(nullptr, [](std::any) {});
    ASSERT_TRUE(server.WaitForRequest("getservertime", 1, kWait));
    const auto armed = net().TcpConnectTime();
    EXPECT_NE(armed, NetWorkManager::kNoStamp);

    Advance(6);
    ASSERT_TRUE(Request<Protocol::getservertime>());  // a later request, answered
    EXPECT_EQ(net().TcpConnectTime(), NetWorkManager::kNoStamp);
    Advance(7);  // 13 s after the first, still unanswered, request
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(timeouts, 0);
}

TEST_F(SessionTest, BattleTimeOutAfterMoreThanTenSecondsFiresOnce) {
    Connect();
    OpenBattle(false);
    int timeouts = 0;
    helper().AddKcpOutTimeHandler(Counter(timeouts));
    server.SetFault("enterarena", {Fault::Silent});
    helper().KcpSend<UdpProtocol::enterarena>(std::make_shared<UdpSprotoType::enterarena::request>(),
                                              [](std::any) {});
    ASSERT_TRUE(server.WaitForRequest("enterarena", 1, kWait));

    Advance(10);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(timeouts, 0);
    Advance(1);
    ASSERT_TRUE(PumpUntil([&] { return timeouts == 1; }));
    Advance(5);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(timeouts, 1);
}

TEST_F(SessionTest, PauseSuppressesTheBattleHeartbeatWhileItsStampKeepsMoving) {
    Connect();
    OpenBattle(true);
    ASSERT_TRUE(server.WaitForRequest("kcpheartbeat", 1, kWait));
    GlobalData::IsPause.store(true);
    Advance(21);
    ExpectNoMore("kcpheartbeat", 1);
    GlobalData::IsPause.store(false);
    Advance(20);  // the stamp moved at the paused beat: 20 s later is not yet due
    ExpectNoMore("kcpheartbeat", 1);
    Advance(1);
    ASSERT_TRUE(server.WaitForRequest("kcpheartbeat", 2, kWait));
}

// Error replies: reported on the lobby session; 31, 1002 and 1003 silent on the battle session.
// Either way the caller's callback never runs and its handler leaves the list.
TEST_F(SessionTest, ErrorCodesByTheSession) {
    Connect();
    OpenBattle(false);
    std::vector<std::int64_t> reported;
    helper().AddCallBack(
        EmitType::ERRORCODE, [&](std::any code) { reported.push_back(std::any_cast<std::int64_t>(code)); },
        true);

    const std::pair<std::int64_t, bool> battleCases[] = {
        {31, false}, {1002, false}, {1003, false}, {7, true}};
    for (const auto& [code, shown] : battleCases) {
        SCOPED_TRACE(fmt::format("battle {}", code));
        engine::LogCapture log;
        reported.clear();
        server.SetFault("enterarena", {Fault::ErrorCode, code, 0, 1});
        int called = 0;
        helper().KcpSend<UdpProtocol::enterarena>(std::make_shared<UdpSprotoType::enterarena::request>(),
                                                  Counter(called));
        ASSERT_TRUE(PumpUntil([&] { return net().KcpHandleCount() == 0; }));
        // A lobby round trip after it: whatever the battle reply raised has run by then.
        ASSERT_TRUE(Request<Protocol::heartbeat>());
        EXPECT_EQ(called, 0);
        EXPECT_EQ(reported, shown ? std::vector<std::int64_t>{code} : std::vector<std::int64_t>{});
        EXPECT_EQ(log.Contains(fmt::format("error :{}", code)), shown);
    }
    for (const std::int64_t code : {31, 1002, 1003}) {
        SCOPED_TRACE(fmt::format("lobby {}", code));
        engine::LogCapture log;
        reported.clear();
        server.SetFault("getservertime", {Fault::ErrorCode, code, 0, 1});
        int called = 0;
        helper().Send<Protocol::getservertime>(nullptr, Counter(called));
        ASSERT_TRUE(PumpUntil([&] { return reported.size() == 1; }));
        EXPECT_EQ(reported[0], code);
        EXPECT_EQ(called, 0);
        EXPECT_EQ(net().TcpHandleCount(), 0u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, fmt::format("error :{}", code)));
    }
}

TEST_F(SessionTest, DisconnectClosesWithNormalStatusAndDropsWhatWasQueued) {
    Connect();
    server.SetFault("getservertime", {Fault::Silent});
    for (int i = 0; i < 200; ++i)
        helper().Send<Protocol::getservertime>(nullptr, [](std::any) {});
    helper().DisConnect();
    EXPECT_FALSE(net().IsConneted());
    EXPECT_EQ(net().TcpHandleCount(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return server.LastClientCloseCode() == 1000; }));
    const std::size_t sent = server.CountLobby("getservertime");
    EXPECT_LT(sent, 200u);  // one request leaves per 20 ms pass

    Connect();
    WaitPasses(40);  // enough passes to send dozens of the old requests, were they kept
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.CountLobby("getservertime"), sent);
    ASSERT_TRUE(Request<Protocol::heartbeat>());
}

}  // namespace
