// The socket against a plain peer socket on the loopback interface.
#include <chrono>
#include <functional>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "platform/udp/AsyncUdpSocket.h"

using platform::AsyncUdpSocket;
using platform::DatagramQueue;
using platform::UdpFamily;
namespace asio = boost::asio;
using asio::ip::udp;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Polls done about once a millisecond on the calling thread until it holds or the limit has
// passed. The condition may have side effects, such as draining a queue into a local list, and is
// tested before the deadline, so a result that is already there succeeds at once.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A plain blocking socket on 127.0.0.1 playing the far end.
struct Peer {
    // Declared before the socket because the socket is built on it and must be destroyed first.
    asio::io_context io;
    // Port 0 lets the system pick a free port, which Port() reads back, so tests don't compete for
    // a fixed number.
    udp::socket socket{io, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::uint16_t Port() const { return socket.local_endpoint().port(); }

    // Waits (bounded) for one datagram; remembers where it came from.
    Bytes Receive(udp::endpoint& from) {
        // Non-blocking mode lets the loop give up after five seconds instead of hanging when
        // nothing arrives. Any error, including "would block", leads to another try.
        socket.non_blocking(true);
        // Larger than any UDP payload over IPv4, so a datagram is not cut short.
        Bytes buffer(65536);
        boost::system::error_code ec;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            std::size_t n = socket.receive_from(asio::buffer(buffer), from, 0, ec);
            if (!ec)
                return Bytes(buffer.begin(), buffer.begin() + n);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // An empty result means the time ran out. A zero-length datagram would look the same, so
        // tests send at least one byte.
        return {};
    }
};

// Copies the datagrams out of the spans, so the result stays usable after the drain has ended.
std::vector<Bytes> DrainAll(DatagramQueue& queue) {
    std::vector<Bytes> out;
    queue.Drain([&](std::span<const std::uint8_t> d) { out.emplace_back(d.begin(), d.end()); });
    return out;
}

}  // namespace

TEST(AsyncUdpSocketTest, DatagramsGoBothWaysAndTheSenderIsRecorded) {
    Peer peer;
    DatagramQueue queue;
    AsyncUdpSocket socket(queue);
    std::string error;
    ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port(), UdpFamily::IPv4, error)) << error;
    ASSERT_TRUE(socket.StartReceive());
    EXPECT_FALSE(socket.StartReceive());  // only once
    EXPECT_TRUE(socket.IsOpen());
    EXPECT_FALSE(socket.LastSender());

    // The client has to send first: the peer learns the client's address only from a datagram it
    // receives, and needs it to answer.
    ASSERT_TRUE(socket.Send(Bytes{'h', 'i'}));
    udp::endpoint client;
    EXPECT_EQ(peer.Receive(client), (Bytes{'h', 'i'}));
    ASSERT_EQ(client.port(), socket.LocalAddress()->port);

    std::vector<Bytes> got;
    // Datagram i has 100 + i bytes of value i, from 100 zeros up to 119 bytes of 19, so a merged,
    // cut or swapped datagram fails the comparison.
    for (std::uint8_t i = 0; i < 20; ++i)
        peer.socket.send_to(asio::buffer(Bytes(100 + i, i)), client);
    peer.socket.send_to(asio::buffer(Bytes(65000, 7)), client);  // a large datagram arrives whole
    // Datagrams may arrive over several drains, so each poll adds to got until all 21 are there.
    ASSERT_TRUE(WaitFor([&] {
        for (Bytes& d : DrainAll(queue))
            got.push_back(std::move(d));
        return got.size() >= 21;
    }));
    for (std::uint8_t i = 0; i < 20; ++i)
        EXPECT_EQ(got[i], Bytes(100 + i, i));
    EXPECT_EQ(got[20].size(), 65000u);
    auto sender = socket.LastSender();
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->address, "127.0.0.1");
    EXPECT_EQ(sender->port, peer.Port());
}

TEST(AsyncUdpSocketTest, ConnectFailuresLeaveAClosedSocketWithAReason) {
    struct Case {
        const char* host;
        UdpFamily family;
    };
    // In turn: a name under the reserved .invalid domain, which doesn't resolve, an IPv6 address
    // with IPv4 asked for, an IPv4 address with IPv6 asked for, and an empty host.
    const Case cases[] = {
        {"no-such-host.invalid", UdpFamily::IPv4},
        {"::1", UdpFamily::IPv4},
        {"127.0.0.1", UdpFamily::IPv6},
        {"", UdpFamily::IPv4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        DatagramQueue queue;
        AsyncUdpSocket socket(queue);
        std::string error;
        EXPECT_FALSE(socket.Connect(c.host, 9, c.family, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(socket.IsOpen());
        EXPECT_FALSE(socket.StartReceive());
        std::string sendError;
        EXPECT_FALSE(socket.Send(Bytes{1}, &sendError));
        EXPECT_EQ(sendError, "UDP socket is closed");
        EXPECT_FALSE(socket.LocalAddress());
    }
}

TEST(AsyncUdpSocketTest, IPv6LoopbackWorksWhenAsked) {
    asio::io_context io;
    boost::system::error_code ec;
    udp::socket peer(io);
    peer.open(udp::v6(), ec);
    // Bind runs only if open succeeded, so ec keeps the first failure and a machine without IPv6
    // skips the test instead of failing it.
    if (!ec)
        peer.bind(udp::endpoint(asio::ip::make_address("::1"), 0), ec);
    if (ec)
        GTEST_SKIP() << "no IPv6 loopback here: " << ec.message();
    DatagramQueue queue;
    AsyncUdpSocket socket(queue);
    std::string error;
    ASSERT_TRUE(socket.Connect("::1", peer.local_endpoint().port(), UdpFamily::IPv6, error)) << error;
    ASSERT_TRUE(socket.Send(Bytes{6}));
    Bytes buffer(16);
    udp::endpoint from;
    EXPECT_EQ(peer.receive_from(asio::buffer(buffer), from), 1u);
    EXPECT_EQ(socket.LocalAddress()->address, "::1");
}

TEST(AsyncUdpSocketTest, AfterCloseNothingIsQueuedOrSent) {
    Peer peer;
    DatagramQueue queue;
    AsyncUdpSocket socket(queue);
    std::string error;
    ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port(), UdpFamily::IPv4, error)) << error;
    ASSERT_TRUE(socket.StartReceive());
    ASSERT_TRUE(socket.Send(Bytes{1}));
    udp::endpoint client;
    // Receiving fills in the client's address, which the peer needs for its send after the close.
    ASSERT_FALSE(peer.Receive(client).empty());

    socket.Close();
    socket.Close();  // idempotent
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_FALSE(socket.Send(Bytes{2}));
    boost::system::error_code ignored;
    // Nobody listens on that port any more, so the system may report an error to the peer. It has
    // no bearing on the test and is ignored.
    peer.socket.send_to(asio::buffer(Bytes{3}), client, 0, ignored);
    // Gives a late datagram time to show up, since the absence of one can't be waited for.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(DrainAll(queue).empty());
}

TEST(AsyncUdpSocketTest, AnUnreachablePeerIsReportedOnceAndTheLoopGoesOn) {
    std::uint16_t deadPort;
    {
        // The peer lives only inside this block. Its port is free again afterwards, so datagrams
        // sent there are refused by the system.
        Peer gone;
        deadPort = gone.Port();
    }
    engine::LogCapture log;
    DatagramQueue queue;
    AsyncUdpSocket socket(queue);
    std::string error;
    ASSERT_TRUE(socket.Connect("127.0.0.1", deadPort, UdpFamily::IPv4, error)) << error;
    ASSERT_TRUE(socket.StartReceive());
    for (int i = 0; i < 5; ++i) {
        socket.Send(Bytes{1});  // each draws a "port unreachable" that the receive reports
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WaitFor([&] { return log.Count(engine::LogLevel::Warning) > 0; }));
    // More refusals may still be on their way after the first warning. The pause lets them arrive,
    // so the count of 1 shows that repeats are kept out of the log.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("UDP receive failed"));
    EXPECT_TRUE(socket.IsOpen());
}
