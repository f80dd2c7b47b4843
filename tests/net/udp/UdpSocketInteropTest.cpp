// Our battle transport against an independent KCP implementation: the echo peer under kcppeer/,
// built from CMake with Go, sends every message straight back over loopback UDP.
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "net/UdpSocket.h"
#include "net/udp/UdpTestPeer.h"

extern char** environ;

namespace {

using udptest::Bytes;

// The echo peer as a child process: started with pipes on its standard input and output, stopped
// by closing its input (it also stops by itself after a bounded time).
class EchoPeer {
public:
    EchoPeer(const std::string& path, std::uint32_t conv) {
        // Close-on-exec everywhere: the child keeps only the two ends duplicated onto 0 and 1.
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0)
            return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string convArg = std::to_string(conv);
        std::vector<std::string> args = {path, "-conv", convArg, "-port", "0", "-seconds", "60"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_Pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_Input = in[1];
        m_Output = out[0];
    }

    ~EchoPeer() {
        if (m_Input >= 0)
            close(m_Input);
        if (m_Output >= 0)
            close(m_Output);
        if (m_Pid <= 0)
            return;
        for (int i = 0; i < 500; ++i) {
            if (waitpid(m_Pid, nullptr, WNOHANG) == m_Pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
    }

    // Reads the "port <n>" line (bounded wait); 0 when the peer did not say.
    int ReadPort() {
        std::string line;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end && line.find('\n') == std::string::npos) {
            pollfd p{m_Output, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[64];
            ssize_t n = read(m_Output, buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        if (line.rfind("port ", 0) != 0)
            return 0;
        return std::atoi(line.c_str() + 5);
    }

    bool Started() const { return m_Pid > 0; }

private:
    pid_t m_Pid = -1;
    int m_Input = -1;
    int m_Output = -1;
};

// Forwards datagrams between the transport and the echo peer, dropping a seeded share of them
// each way, so retransmission, fast resend and acknowledgements must interoperate too.
class LossyRelay {
public:
    LossyRelay(std::uint16_t peerPort, double loss, std::uint64_t seed) : m_Loss(loss), m_Random(seed) {
        m_TowardsPeer.SetClient("127.0.0.1", peerPort);
    }
    std::uint16_t Port() const { return m_TowardsClient.Port(); }
    void Pump() {
        for (Bytes& d : m_TowardsClient.ReceiveAll())
            if (!Drop())
                m_TowardsPeer.Send(d);
        for (Bytes& d : m_TowardsPeer.ReceiveAll())
            if (!Drop())
                m_TowardsClient.Send(d);
    }
    int Dropped() const { return m_Dropped; }

private:
    bool Drop() {
        bool drop = std::uniform_real_distribution<double>(0, 1)(m_Random) < m_Loss;
        m_Dropped += drop;
        return drop;
    }

    udptest::Peer m_TowardsClient;
    udptest::Peer m_TowardsPeer;
    double m_Loss;
    std::mt19937_64 m_Random;
    int m_Dropped = 0;
};

std::vector<Bytes> InteropMessages() {
    // Battle-sized packages, messages at and around the fragment size, and large fragmented ones.
    std::vector<std::size_t> sizes = {1, 64, 1375, 1376, 1377, 2752, 5000, 30000, 100 * 1024};
    for (int i = 0; i < 60; ++i)
        sizes.push_back(static_cast<std::size_t>(20 + (i * 37) % 200));
    std::vector<Bytes> messages;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        Bytes m(sizes[i]);
        for (std::size_t j = 0; j < m.size(); ++j)
            m[j] = static_cast<std::uint8_t>(i * 31 + j * 7);
        messages.push_back(std::move(m));
    }
    return messages;
}

}  // namespace

TEST(UdpSocketInteropTest, MessagesEchoThroughAnIndependentImplementation) {
    const std::string peerPath = KCP_PEER_PATH;
    if (peerPath.empty())
        GTEST_SKIP() << "go is not installed: the KCP echo peer was not built";
    ASSERT_EQ(access(peerPath.c_str(), X_OK), 0) << "echo peer missing at " << peerPath;

    struct Case {
        const char* name;
        double loss;  // each way, through the relay; 0 = straight to the peer
    };
    const Case cases[] = {{"straight over loopback", 0.0}, {"20% loss each way", 0.2}};
    std::uint32_t conv = 0x2a17;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EchoPeer peer(peerPath, ++conv);
        ASSERT_TRUE(peer.Started());
        int port = peer.ReadPort();
        ASSERT_GT(port, 0) << "the echo peer did not report its port";
        std::unique_ptr<LossyRelay> relay;
        if (c.loss > 0)
            relay = std::make_unique<LossyRelay>(static_cast<std::uint16_t>(port), c.loss, conv);

        std::vector<Bytes> echoed;
        UdpSocket transport([&](std::vector<std::uint8_t> m) { echoed.push_back(std::move(m)); });
        transport.Connect("127.0.0.1", relay ? relay->Port() : port, conv);
        ASSERT_TRUE(transport.IsConnected());

        // Sent a few per pass, as the socket thread hands them over.
        const std::vector<Bytes> sent = InteropMessages();
        std::size_t next = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (echoed.size() < sent.size() && std::chrono::steady_clock::now() < end) {
            transport.Update();
            for (int i = 0; i < 4 && next < sent.size(); ++i)
                transport.Send(sent[next++]);
            if (relay)
                relay->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(echoed.size(), sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(echoed[i], sent[i]) << "message " << i;
        if (relay) {
            EXPECT_GT(relay->Dropped(), 0);
        }
        transport.Close();
    }
}
