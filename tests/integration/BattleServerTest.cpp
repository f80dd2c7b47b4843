// The loopback server's battle side under a flood of datagrams that are not, or barely, KCP: its
// conversations stay bounded and expire.
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include "platform/kcp/KcpWire.h"

#include "BattleServer.h"

namespace {

namespace asio = boost::asio;
using udp = asio::ip::udp;
using Bytes = std::vector<std::uint8_t>;

// Runs the server on a thread of its own while the test thread sends raw datagrams to it through a
// separate, blocking socket.
class BattleServerFlood : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port, which is read back for the target. The work guard
    // must exist before the thread starts, or run() could return as soon as it had nothing to do.
    void Start(testserver::BattleServer::Limits limits) {
        server = std::make_unique<testserver::BattleServer>(ioc, limits);
        ASSERT_TRUE(server->Start(0, [](std::uint32_t, Bytes) {}));
        work.emplace(ioc.get_executor());
        thread = std::thread([this] { ioc.run(); });
        sender.open(udp::v4());
        target = udp::endpoint(asio::ip::make_address("127.0.0.1"), server->Port());
    }
    void TearDown() override {
        // The thread is joined before the server is stopped, so Stop() cannot run alongside a
        // handler. The joinable test covers a Start that failed before it made the thread.
        work.reset();
        ioc.stop();
        if (thread.joinable())
            thread.join();
        if (server)
            server->Stop();
    }

    // The count is taken on the server's thread, which owns the conversations. Capturing the local
    // promise by reference works because get() blocks until it is set; called from the server's
    // own thread, it would wait forever.
    std::size_t Conversations() {
        std::promise<std::size_t> count;
        asio::post(ioc, [&] { count.set_value(server->Conversations().size()); });
        return count.get_future().get();
    }
    // Sends in small bursts so the kernel's buffer does not drop most of them.
    void SendAll(const std::vector<Bytes>& datagrams) {
        for (std::size_t i = 0; i < datagrams.size(); ++i) {
            sender.send_to(asio::buffer(datagrams[i]), target);
            if (i % 100 == 99)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // Sending returns before the server has read anything, so this pause lets it catch up
        // before a test counts.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Builds a well-formed push segment: a header whose last field, the length 1, matches the
    // single payload byte added after it.
    static Bytes Segment(std::uint32_t conv) {
        Bytes d;
        platform::EncodeKcpHeader(
            {conv, static_cast<std::uint8_t>(platform::KcpCommand::Push), 0, 128, 0, 0, 0, 1}, d);
        d.push_back(7);
        return d;
    }

    // Members are destroyed in reverse order, so the context outlives the guard and the server
    // that use it. In the same way senderIo must stay above sender, which is built from it.
    asio::io_context ioc;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::unique_ptr<testserver::BattleServer> server;
    std::thread thread;
    asio::io_context senderIo;
    udp::socket sender{senderIo};
    udp::endpoint target;
};

TEST_F(BattleServerFlood, GarbageOpensNoConversationAndWellFormedOnesStayBounded) {
    // The 60 s lifetime keeps expiry out of this test, so only the limit of 64 can hold the count
    // down.
    Start({64, std::chrono::seconds(60)});
    std::mt19937 random(12345);  // printed seed: 12345
    std::vector<Bytes> garbage;
    for (int i = 0; i < 20000; ++i) {
        // The sizes run from 24 to 63 bytes, at least a full KCP header, so a datagram cannot be
        // refused merely for being short.
        Bytes d(24 + random() % 40);
        for (auto& b : d)
            b = static_cast<std::uint8_t>(random());
        // Byte 4 follows the four-byte conversation number and holds the command; 81 to 84 are the
        // ones KCP defines.
        if (d[4] >= 81 && d[4] <= 84)
            d[4] = 0;  // keep it garbage: no known command
        garbage.push_back(std::move(d));
    }
    SendAll(garbage);
    EXPECT_EQ(Conversations(), 0u);

    std::vector<Bytes> distinct;
    for (std::uint32_t conv = 1; conv <= 2000; ++conv)
        distinct.push_back(Segment(conv));
    SendAll(distinct);
    // Counted once so that both checks judge the same number. The lower bound matters because UDP
    // may drop datagrams: with none delivered, the upper bound alone would pass.
    const std::size_t live = Conversations();
    EXPECT_GT(live, 0u);
    EXPECT_LE(live, 64u);
}

TEST_F(BattleServerFlood, AConversationNotHeardFromExpires) {
    // The 500 ms lifetime is well above the 100 ms pause in SendAll, so the conversation should
    // still be there for the first count.
    Start({64, std::chrono::milliseconds(500)});
    SendAll({Segment(5)});
    ASSERT_EQ(Conversations(), 1u);
    // Polling stops as soon as the conversation is gone; the 5 s limit, ten lifetimes, only bounds
    // a failing run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Conversations() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Conversations(), 0u);
}

}  // namespace
