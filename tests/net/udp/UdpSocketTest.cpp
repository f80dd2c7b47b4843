// The battle transport over real loopback sockets. The far end is a plain UDP socket that sends
// hand-made KCP datagrams, or a KCP control block of our own for the round trip.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

#include "net/UdpSocket.h"
#include "net/udp/UdpTestPeer.h"

using platform::KcpCommand;
using udptest::Bytes;
using udptest::Peer;
using udptest::PollUntil;
using udptest::PutSegment;

namespace {

constexpr std::uint32_t kConv = 0x4a5b;

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The transport with its messages collected, and how many arrived in each advance.
struct Client {
    std::vector<Bytes> messages;
    std::vector<std::size_t> perAdvance;
    UdpSocket socket{[this](std::vector<std::uint8_t> m) { messages.push_back(std::move(m)); }};

    void Advance() {
        std::size_t before = messages.size();
        socket.Update();
        if (messages.size() != before)
            perAdvance.push_back(messages.size() - before);
    }
    void ConnectTo(Peer& peer, std::uint32_t conv = kConv) {
        socket.Connect("127.0.0.1", peer.Port(), conv);
        ASSERT_TRUE(socket.IsConnected());
        auto local = socket.LocalAddress();
        ASSERT_TRUE(local);
        peer.SetClient(local->address, local->port);
    }
    bool AdvanceUntilMessages(std::size_t count) {
        return PollUntil([&] { return messages.size() >= count; }, [&] { Advance(); });
    }
};

// Restores the client's own host hook after a test that installs another.
struct HookGuard {
    explicit HookGuard(UdpSocket::IPv6Hook hook) { UdpSocket::SetIPv6Hook(std::move(hook)); }
    ~HookGuard() { UdpSocket::SetIPv6Hook(nullptr); }
};

// A frozen KCP clock for the tests of the advance step.
struct FrozenClock {
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>(0, 1'700'000'000'000);
    engine::ScopedClock scope{clock};
    void Advance(std::int64_t ms) { clock->Advance(ms); }
};

// Present when the undefined-behaviour sanitizer's runtime is linked: its type check needs a
// spare descriptor to read memory, so it cannot vet the exception thrown with none left.
extern "C" void __ubsan_handle_dynamic_type_cache_miss() __attribute__((weak));

// Uses up every free file descriptor for its lifetime (after lowering the soft limit, so only a
// few are needed): making a socket then fails as in a process that ran out of them.
class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        getrlimit(RLIMIT_NOFILE, &m_Saved);
        rlimit low = m_Saved;
        low.rlim_cur = std::min<rlim_t>(m_Saved.rlim_cur, 256);
        setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_Fds.push_back(fd);
    }
    ~NoFreeDescriptors() {
        for (int fd : m_Fds)
            close(fd);
        setrlimit(RLIMIT_NOFILE, &m_Saved);
    }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    rlimit m_Saved{};
    std::vector<int> m_Fds;
};

}  // namespace

TEST(UdpSocketTest, ConnectAppliesTheBattleTuning) {
    Peer peer;
    Client client;
    client.ConnectTo(peer, 0xbeef);
    const platform::Kcp* kcp = client.socket.Kcp();
    ASSERT_NE(kcp, nullptr);
    EXPECT_EQ(kcp->Conv(), 0xbeefu);
    EXPECT_EQ(kcp->NoDelay(), 1u);
    EXPECT_EQ(kcp->MinRto(), 30u);
    EXPECT_EQ(kcp->Interval(), 10u);
    EXPECT_EQ(kcp->FastResend(), 2u);
    EXPECT_TRUE(kcp->NoCongestionWindow());
    EXPECT_EQ(kcp->SendWindow(), 128u);
    EXPECT_EQ(kcp->ReceiveWindow(), 128u);
    EXPECT_EQ(kcp->Mtu(), 1400u);
}

TEST(UdpSocketTest, KcpClockIsMonotonicMillisecondsCutTo32Bits) {
    struct Case {
        std::int64_t monotonicMs;
        std::uint32_t kcp;
    };
    const Case cases[] = {
        {0, 0},
        {4294967295, 4294967295u},
        {4294967296, 0},
        {1'700'000'000'123, static_cast<std::uint32_t>(1'700'000'000'123 % 4294967296)},
    };
    for (const Case& c : cases) {
        // The UTC clock reads something else entirely: the KCP clock must not follow it.
        engine::ScopedClock scope(std::make_shared<engine::ManualClock>(c.monotonicMs, 42));
        EXPECT_EQ(UdpSocket::KcpClock(), c.kcp) << c.monotonicMs;
    }
}

// The system clock stepped back by an hour while a message waits for its acknowledgement: the
// resend still leaves on time.
TEST(UdpSocketTest, ASystemClockSteppedBackDoesNotHoldBackTheResend) {
    FrozenClock clock;
    Peer peer;
    Client client;
    client.ConnectTo(peer);
    client.socket.Send(Text("unanswered"));
    client.Advance();
    ASSERT_EQ(peer.WaitReceive().size(), 1u);
    clock.clock->SetUtcMs(clock.clock->UtcMs() - 3'600'000);
    for (int t = 0; t < 400; t += 10) {
        clock.Advance(10);
        client.Advance();
    }
    EXPECT_FALSE(peer.WaitReceive().empty());
}

// A peer announcing a message of more fragments than the receive window can hold is refused at
// once, logged once, and nothing it sends afterwards is taken in.
TEST(UdpSocketTest, APeerAnnouncingMoreFragmentsThanTheWindowHoldsIsRefused) {
    engine::LogCapture log;
    FrozenClock clock;
    Peer peer;
    Client client;
    client.ConnectTo(peer);
    Bytes tooMany, good;
    PutSegment(tooMany, kConv, KcpCommand::Push, 0, 200, Text("part"));
    PutSegment(good, kConv, KcpCommand::Push, 0, 0, Text("good"));
    peer.Send(tooMany);
    ASSERT_TRUE(PollUntil([&] { return client.socket.Refused(); }, [&] { client.Advance(); }));
    peer.Send(good);
    for (int i = 0; i < 20; ++i)
        client.Advance();
    EXPECT_TRUE(client.messages.empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "conversation refused"));
}

TEST(UdpSocketTest, MessagesMakeTheRoundTripThroughAFarControlBlock) {
    Peer peer;
    std::vector<Bytes> echoedBack;
    Client client;
    client.ConnectTo(peer);
    platform::Kcp far(kConv, [&](std::span<const std::uint8_t> d) { peer.Send(Bytes(d.begin(), d.end())); });
    far.SetNoDelay(1, 10, 2, 1);
    far.SetWindowSize(128, 128);

    const std::vector<std::size_t> sizes = {1, 300, 1376, 1377, 20000, 100 * 1024, 7};
    std::vector<Bytes> sent;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        sent.push_back(Bytes(sizes[i], static_cast<std::uint8_t>(i + 1)));
        client.socket.Send(sent.back());
    }
    auto farStep = [&] {
        for (Bytes& d : peer.ReceiveAll())
            far.Input(d);
        for (int size = far.PeekSize(); size >= 0; size = far.PeekSize()) {
            Bytes m(static_cast<std::size_t>(size));
            far.Recv(m);
            far.Send(m);  // echo
        }
        far.Update(UdpSocket::KcpClock());
    };
    ASSERT_TRUE(PollUntil([&] { return client.messages.size() >= sent.size(); },
                          [&] {
                              client.Advance();
                              farStep();
                          },
                          std::chrono::seconds(20)));
    EXPECT_EQ(client.messages, sent);
    auto sender = client.socket.IPEndPoint();
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->port, peer.Port());
}

TEST(UdpSocketTest, DatagramWithTheTailOfOneMessageAndTheHeadOfTheNext) {
    FrozenClock clock;
    Peer peer;
    Client client;
    client.ConnectTo(peer);
    Bytes first, second, third;
    PutSegment(first, kConv, KcpCommand::Push, 0, 1, Text("ab"));
    PutSegment(second, kConv, KcpCommand::Push, 1, 0, Text("c"));   // tail of "abc"
    PutSegment(second, kConv, KcpCommand::Push, 2, 1, Text("de"));  // head of "def"
    PutSegment(third, kConv, KcpCommand::Push, 3, 0, Text("f"));

    peer.Send(first);  // the first datagram from the server is taken like every later one
    peer.Send(second);
    ASSERT_TRUE(client.AdvanceUntilMessages(1));
    for (int i = 0; i < 20; ++i)
        client.Advance();  // nothing more comes of it
    ASSERT_EQ(client.messages.size(), 1u);
    EXPECT_EQ(client.messages[0], Text("abc"));

    peer.Send(third);
    ASSERT_TRUE(client.AdvanceUntilMessages(2));
    EXPECT_EQ(client.messages[1], Text("def"));
}

TEST(UdpSocketTest, SeveralWholeMessagesArriveInOrderWithinOneAdvance) {
    FrozenClock clock;
    Peer peer;
    Client client;
    client.ConnectTo(peer);
    Bytes datagram;
    PutSegment(datagram, kConv, KcpCommand::Push, 0, 0, Text("one"));
    PutSegment(datagram, kConv, KcpCommand::Push, 1, 1, Text("tw"));
    PutSegment(datagram, kConv, KcpCommand::Push, 2, 0, Text("o"));
    PutSegment(datagram, kConv, KcpCommand::Push, 3, 0, Text("three"));
    peer.Send(datagram);
    ASSERT_TRUE(client.AdvanceUntilMessages(3));
    EXPECT_EQ(client.messages, (std::vector<Bytes>{Text("one"), Text("two"), Text("three")}));
    EXPECT_EQ(client.perAdvance, std::vector<std::size_t>{3});
}

TEST(UdpSocketTest, AnEmptyMessageIsNotPassedOnAndHoldsNothingBack) {
    FrozenClock clock;
    Peer peer;
    Client client;
    client.ConnectTo(peer);
    Bytes datagram;
    PutSegment(datagram, kConv, KcpCommand::Push, 0, 0, {});
    PutSegment(datagram, kConv, KcpCommand::Push, 1, 0, Text("after"));
    peer.Send(datagram);
    ASSERT_TRUE(client.AdvanceUntilMessages(1));
    Bytes later;
    PutSegment(later, kConv, KcpCommand::Push, 2, 0, Text("later"));
    peer.Send(later);
    ASSERT_TRUE(client.AdvanceUntilMessages(2));
    EXPECT_EQ(client.messages, (std::vector<Bytes>{Text("after"), Text("later")}));
}

TEST(UdpSocketTest, DatagramsOfAnotherConversationOrDamagedAreDropped) {
    FrozenClock clock;
    Peer peer;
    Client client;
    client.ConnectTo(peer);
    Bytes other, damaged, good;
    PutSegment(other, kConv + 1, KcpCommand::Push, 0, 0, Text("other"));
    PutSegment(damaged, kConv, KcpCommand::Push, 0, 0, Text("damaged"));
    damaged.erase(damaged.end() - 2, damaged.end());  // len now passes the end
    PutSegment(good, kConv, KcpCommand::Push, 0, 0, Text("good"));
    peer.Send(other);
    peer.Send(damaged);
    peer.Send(Bytes{1, 2, 3});
    peer.Send(good);
    ASSERT_TRUE(client.AdvanceUntilMessages(1));
    for (int i = 0; i < 20; ++i)
        client.Advance();
    EXPECT_EQ(client.messages, std::vector<Bytes>{Text("good")});
}

TEST(UdpSocketTest, ASendMakesTheNextAdvanceRunTheUpdate) {
    FrozenClock clock;
    Peer peer;
    Client client;
    client.ConnectTo(peer);
    const std::uint32_t start = UdpSocket::KcpClock();
    client.Advance();  // the first advance always updates
    EXPECT_EQ(client.socket.NextUpdateTime(), start + 10);
    EXPECT_FALSE(client.socket.NeedUpdateFlag());

    client.socket.Send(Text("input"));
    EXPECT_TRUE(client.socket.NeedUpdateFlag());
    client.Advance();  // not scheduled yet (the clock stands still), but the send asks for it
    EXPECT_FALSE(client.socket.NeedUpdateFlag());

    clock.Advance(10);  // the next pass: KCP's flush is due and the message leaves
    client.Advance();
    auto got = peer.WaitReceive();
    ASSERT_EQ(got.size(), 1u);
    auto header = platform::DecodeKcpHeader(got[0]);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->cmd, static_cast<std::uint8_t>(KcpCommand::Push));
    EXPECT_EQ(header->ts, start + 10);
}

TEST(UdpSocketTest, IdleAdvancesUpdateOnlyWhenTheScheduleIsDue) {
    FrozenClock clock;
    Peer peer;
    Client client;
    client.ConnectTo(peer);
    const std::uint32_t start = UdpSocket::KcpClock();
    client.socket.Send(Text("unanswered"));
    client.Advance();  // first update: the message leaves at once; its resend is due at +200 ms
    ASSERT_EQ(peer.WaitReceive().size(), 1u);
    EXPECT_EQ(client.socket.NextUpdateTime(), start + 10);

    clock.Advance(5);
    for (int i = 0; i < 10; ++i)
        client.Advance();
    EXPECT_EQ(client.socket.NextUpdateTime(), start + 10);  // no update ran

    clock.Advance(5);
    client.Advance();
    EXPECT_EQ(client.socket.NextUpdateTime(), start + 20);  // due: it ran and rescheduled

    for (int t = 20; t < 200; t += 10) {
        clock.Advance(10);
        client.Advance();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(peer.ReceiveAll().empty());  // nothing before the resend time
    clock.Advance(10);
    client.Advance();
    auto resent = peer.WaitReceive();
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(platform::DecodeKcpHeader(resent[0])->ts, start + 200);
}

TEST(UdpSocketTest, ASocketThatCannotConnectLeavesATransportThatIsDown) {
    struct Case {
        const char* host;
        int port;
        bool noDescriptors = false;  // the process has no file descriptor left for a socket
    };
    const Case cases[] = {
        {"no-such-host.invalid", 8964}, {"127.0.0.1", 0}, {"127.0.0.1", 70000}, {"127.0.0.1", -1},
        {"127.0.0.1", 8964, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port) +
                     (c.noDescriptors ? ", no fds" : ""));
        if (c.noDescriptors && __ubsan_handle_dynamic_type_cache_miss) {
            std::printf("[  skipped ] no descriptors: not under the undefined-behaviour sanitizer\n");
            continue;
        }
        engine::LogCapture log;
        Client client;
        {
            std::optional<NoFreeDescriptors> exhausted;
            if (c.noDescriptors)
                exhausted.emplace();
            EXPECT_NO_THROW(client.socket.Connect(c.host, c.port, kConv));
        }
        EXPECT_FALSE(client.socket.IsConnected());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Battle UDP socket not connected"));
        ASSERT_NE(client.socket.Kcp(), nullptr);
        client.socket.Send(Text("nowhere"));  // sends nothing, throws nothing
        for (int i = 0; i < 3; ++i)
            client.Advance();
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
        client.socket.Close();
    }
}

TEST(UdpSocketTest, TheHostHookChoosesTheAddressFamily) {
    struct Case {
        const char* name;
        UdpSocket::IPv6Hook hook;
        const char* server;  // where the far end listens
        const char* logged;  // an error line expected, or none
    };
    const Case cases[] = {
        {"the client's own hook", nullptr, "127.0.0.1", nullptr},
        {"ipv4 answer keeps the host", [](auto&, auto&) { return std::string("10.9.9.9&&ipv4"); },
         "127.0.0.1", nullptr},
        {"answer without a family", [](auto&, auto&) { return std::string("junk"); }, "127.0.0.1", nullptr},
        {"ipv6 answer takes its host", [](auto&, auto&) { return std::string("::1&&ipv6&&more"); }, "::1",
         nullptr},
        {"failing hook", [](auto&, auto&) -> std::string { throw std::runtime_error("no bridge"); },
         "127.0.0.1", "GetIPv6 error:no bridge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HookGuard guard(c.hook);
        engine::LogCapture log;
        Peer peer(c.server);
        Client client;
        client.socket.Connect("127.0.0.1", peer.Port(), kConv);
        EXPECT_TRUE(client.socket.IsConnected());
        if (c.logged) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
        } else {
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
        }
        client.socket.Send(Text("hello"));
        client.Advance();
        EXPECT_EQ(peer.WaitReceive().size(), 1u);
    }
}

TEST(UdpSocketTest, AfterCloseNothingMoreIsDelivered) {
    FrozenClock clock;
    Peer peer;
    Client client;
    client.ConnectTo(peer);
    Bytes datagram;
    PutSegment(datagram, kConv, KcpCommand::Push, 0, 0, Text("late"));
    client.socket.Close();
    EXPECT_FALSE(client.socket.IsConnected());
    peer.Send(datagram);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    client.socket.Send(Text("after close"));
    for (int i = 0; i < 5; ++i)
        client.Advance();
    EXPECT_TRUE(client.messages.empty());
    EXPECT_TRUE(peer.ReceiveAll().empty());
}

// Datagrams that arrive faster than the socket thread advances are held up to the queue's capacity;
// the rest are dropped, logged once, and the transport goes on.
TEST(UdpSocketTest, AFloodBeyondTheReceiveQueueIsDroppedAndLoggedOnce) {
    engine::LogCapture log;
    Peer peer;
    Client client;
    client.ConnectTo(peer);
    const Bytes junk{1, 2, 3};
    const bool dropped = PollUntil([&] { return log.Contains("\"battle datagrams\""); },
                                   [&] {
                                       for (int i = 0; i < 200; ++i)
                                           peer.Send(junk);
                                   });
    ASSERT_TRUE(dropped);
    std::size_t lines = 0;
    for (const auto& [level, text] : log.Lines())
        lines += text.find("\"battle datagrams\"") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);
    client.Advance();  // takes what was held
    Bytes good;
    PutSegment(good, kConv, KcpCommand::Push, 0, 0, Text("good"));
    // The kernel may still hold junk of the flood and drop a datagram sent now: the peer sends the
    // segment again until it arrives, as a KCP peer retransmits; the copies are discarded by number.
    ASSERT_TRUE(PollUntil([&] { return !client.messages.empty(); },
                          [&] {
                              peer.Send(good);
                              client.Advance();
                          },
                          std::chrono::seconds(20)));
    for (int i = 0; i < 5; ++i)
        client.Advance();
    EXPECT_EQ(client.messages, std::vector<Bytes>{Text("good")});
}
