// Heartbeats, time-outs and error replies of the two sessions against the loopback server.
#include <atomic>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "platform/kcp/KcpWire.h"
#include "platform/udp/AsyncUdpSocket.h"

#include "ClientFixture.h"

namespace {

using testserver::Fault;
using testserver::FaultRule;

// The pump with its quit hook callable from the test.
class QuittablePump : public MessageCenter {
public:
    void Quit() { OnApplicationQuit(); }
};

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
    auto errors = std::make_shared<std::atomic<int>>(0);
    const auto token = net().OnSocketError.Subscribe([errors](const std::any&) { ++*errors; });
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
    net().OnSocketError.Unsubscribe(token);
    EXPECT_EQ(errors->load(), 0);  // a deliberate close is no socket error
}

// Holds the first close event of a lobby connection (at its log line) until released.
class HeldClose {
public:
    explicit HeldClose(std::chrono::milliseconds hold = std::chrono::milliseconds(0)) {
        m_Hook =
            engine::Log::AddMessageHook([gates = m_Gates, hold](engine::LogLevel, std::string_view line) {
                if (line.find("Socket was Closed (status") == std::string_view::npos ||
                    gates->taken.exchange(true))
                    return;
                gates->entered.Open();
                if (hold.count() > 0)
                    std::this_thread::sleep_for(hold);
                else
                    gates->release.Wait(std::chrono::milliseconds(10000));
            });
    }
    ~HeldClose() {
        Release();
        engine::Log::RemoveMessageHook(m_Hook);
    }
    bool WaitEntered() const { return m_Gates->entered.Wait(std::chrono::milliseconds(10000)); }
    void Release() { m_Gates->release.Open(); }

private:
    struct Gates {
        std::atomic<bool> taken{false};
        Gate entered, release;
    };
    std::shared_ptr<Gates> m_Gates = std::make_shared<Gates>();
    std::uint64_t m_Hook = 0;
};

// The close of the old connection, late (its handler delayed by 100 ms), after a new Connect: it
// belongs to the retired connection and must not end the new session.
TEST_F(SessionTest, ALateCloseOfTheOldConnectionLeavesTheNewSessionUp) {
    Connect();
    int closed = 0;
    helper().AddCallBack(EmitType::DISCONNET, Counter(closed), true);
    HeldClose held(std::chrono::milliseconds(100));
    net().DisConnect();
    ASSERT_TRUE(held.WaitEntered());
    Connect();
    WaitPasses(5);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(net().IsConneted());
    EXPECT_EQ(closed, 0);
    ASSERT_TRUE(Request<Protocol::heartbeat>());
}

// Battle pushes still waiting in the battle receive queue when the battle closes (or a new battle
// connect replaces it) never reach the next battle (an old time-up in a new room).
TEST_F(SessionTest, PackagesQueuedWhenABattleClosesNeverReachTheNextBattle) {
    Connect();
    GlobalManager::SetGameStatus(GameStatus::Loading);
    int timeups = 0;
    helper().AddCallBack(EmitType::SYNC_TIMEUP, Counter(timeups), true);
    auto timeup = std::make_shared<UdpSprotoType::timeup::request>();
    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "KcpDisConnect, then KcpInit" : "KcpInit over the open battle");
        timeups = 0;
        OpenBattle(false);
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(server.PushBattle(UdpProtocol::timeup::Tag, timeup.get()));
        ASSERT_TRUE(PumpUntil([&] { return timeups >= 1; }));  // decoded one per pass: most still wait
        if (closeFirst) {
            net().KcpDisConnect();
            for (int i = 0; i < 5; ++i)
                Frame();
        } else {
            net().KcpInit(0xFFFE);  // no server conversation answers it: nothing new arrives
        }
        const int before = timeups;
        EXPECT_LT(before, 200);
        if (closeFirst)
            OpenBattle(false);
        WaitPasses(20);
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_LE(timeups, before + 1);  // at most one already handed to the pump
        net().KcpDisConnect();
    }
}

TEST_F(SessionTest, BattleDisconnectEmptiesTheBattleSendQueue) {
    Connect();
    OpenBattle(false);
    server.SetFault("enterarena", {Fault::Silent});
    for (int i = 0; i < 100; ++i)
        helper().KcpSend<UdpProtocol::enterarena>(std::make_shared<UdpSprotoType::enterarena::request>(),
                                                  [](std::any) {});
    net().KcpDisConnect();
    EXPECT_EQ(net().KcpHandleCount(), 0u);
    const std::size_t sent = server.CountBattle("enterarena");
    EXPECT_LT(sent, 100u);
    OpenBattle(false);
    WaitPasses(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.CountBattle("enterarena"), sent);
}

// While the lobby connection is down (its close not yet handled), battle messages are dropped
// before they reach the battle receive queue.
TEST_F(SessionTest, BattleMessagesAreDroppedWhileTheLobbyIsDown) {
    Connect();
    GlobalManager::SetGameStatus(GameStatus::Loading);
    OpenBattle(false);
    int timeups = 0;
    helper().AddCallBack(EmitType::SYNC_TIMEUP, Counter(timeups), true);
    auto timeup = std::make_shared<UdpSprotoType::timeup::request>();
    ASSERT_TRUE(server.PushBattle(UdpProtocol::timeup::Tag, timeup.get()));
    ASSERT_TRUE(PumpUntil([&] { return timeups == 1; }));

    HeldClose held;
    server.CloseLobby(1000);
    ASSERT_TRUE(held.WaitEntered());
    EXPECT_FALSE(net().IsConneted());
    ASSERT_TRUE(server.PushBattle(UdpProtocol::timeup::Tag, timeup.get()));
    WaitPasses(20);  // the battle transport is still advanced and takes the push in
    held.Release();
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(timeups, 1);
}

TEST_F(SessionTest, SessionNumbersContinueAfterAReconnect) {
    Connect();
    ASSERT_TRUE(Request<Protocol::heartbeat>());
    ASSERT_TRUE(Request<Protocol::heartbeat>());
    const std::int64_t next = net().NextTcpSession();
    EXPECT_GE(next, 2);
    net().DisConnect();
    Connect();
    EXPECT_EQ(net().NextTcpSession(), next);
    ASSERT_TRUE(Request<Protocol::heartbeat>());
    EXPECT_EQ(net().NextTcpSession(), next + 1);
}

// A second KcpInit closes the first transport: its UDP port is free again at once.
TEST_F(SessionTest, ASecondBattleConnectClosesTheOldTransport) {
    Connect();
    OpenBattle(false);
    const auto first = net().KcpLocalAddress();
    ASSERT_TRUE(first);
    net().KcpInit(77);
    const auto second = net().KcpLocalAddress();
    ASSERT_TRUE(second);
    EXPECT_NE(second->port, first->port);

    boost::asio::io_context io;
    boost::asio::ip::udp::socket probe(io);
    boost::system::error_code ec;
    probe.open(boost::asio::ip::udp::v4(), ec);
    ASSERT_FALSE(ec);
    probe.bind({boost::asio::ip::make_address(first->address), first->port}, ec);
    EXPECT_FALSE(ec) << ec.message();  // the old socket no longer holds the port
}

}  // namespace

// Quitting the application and destroying the pump each close both sessions.
TEST_F(SessionTest, QuitAndDestroyOfThePumpEachCloseBothSessions) {
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "destroy");
        Connect();
        OpenBattle(false);
        ASSERT_TRUE(net().IsKcpConneted());
        if (quit) {
            auto* quitting = engine::GameObject::Create("QuittablePump")->AddComponent<QuittablePump>();
            Frame();
            quitting->Quit();
            EXPECT_FALSE(net().IsConneted());
            EXPECT_FALSE(net().IsKcpConneted());
            EXPECT_FALSE(net().KcpLocalAddress());
            engine::Object::Destroy(&quitting->GetGameObject());
        } else {
            engine::Object::Destroy(&pump->GetGameObject());
            Frame();
            EXPECT_FALSE(net().IsConneted());
            EXPECT_FALSE(net().IsKcpConneted());
            EXPECT_FALSE(net().KcpLocalAddress());
        }
        ASSERT_TRUE(PumpUntil([&] { return server.LastClientCloseCode() == 1000; }));
        Frame();
    }
}

// A battle peer announcing a message of more fragments than the receive window holds: the battle
// time-out runs at once, not after OutTime seconds of stalling.
TEST_F(SessionTest, APeerAnnouncingMoreFragmentsThanTheWindowHoldsEndsTheBattleAtOnce) {
    Connect();
    OpenBattle(false);
    int timeouts = 0;
    helper().AddKcpOutTimeHandler(Counter(timeouts));
    std::vector<std::uint8_t> datagram;
    const auto conv = server.LastConv();
    platform::EncodeKcpHeader(
        {conv, static_cast<std::uint8_t>(platform::KcpCommand::Push), 200, 128, 0, 5, 0, 1}, datagram);
    datagram.push_back(1);
    ASSERT_TRUE(server.SendBattleDatagram(datagram));
    ASSERT_TRUE(PumpUntil([&] { return timeouts == 1; }));  // the session clock never moved
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(timeouts, 1);
}
