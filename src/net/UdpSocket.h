// The battle transport: reliable, ordered battle messages over KCP on UDP.
//
// One instance per battle, made and connected by NetWorkManager::KcpInit and closed by
// KcpDisConnect. It has no thread of its own: the socket thread calls Update (the advance step) at
// the start of every pass and Send with each packed battle package. Only the UDP receive
// completions run elsewhere (the platform socket's I/O thread), and they only queue the raw
// datagrams in mRecvQueue.
//
//   UdpSocket transport([](std::vector<std::uint8_t> message) { ... });  // socket-thread callback
//   transport.Connect(host, 8964, conv);   // never throws; a failure is logged, IsConnected() false
//   loop: transport.Update(); ... transport.Send(package);
//   transport.Close();
//
// KCP clock: milliseconds of the engine's monotonic clock (so a system clock stepped backwards
// cannot hold back retransmission; tests can install a manual clock), cut to the low 32 bits; it
// wraps every 2^32 ms and every comparison is wrap-safe.
//
// Thread: Connect and Close on the owner's (main) thread; Update and Send on the socket thread;
// the owner keeps Close from overlapping Update or Send. evHandler runs on the socket thread inside
// Update. Lifetime: the object owns the UDP socket and the KCP state; destroying it closes the
// socket and joins the receive thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/kcp/Kcp.h"
#include "platform/udp/AsyncUdpSocket.h"
#include "platform/udp/DatagramQueue.h"

class UdpSocket {
public:
    // Given the bytes of one whole, non-empty KCP message, in order, on the socket thread.
    using EventHandler = std::function<void(std::vector<std::uint8_t> message)>;

    // The host hook that chooses the address family: given the host and the port (as text), it
    // answers "<host>&&ipv4" or "<host>&&ipv6" (the host part is then used). May throw; a failure
    // is logged as "GetIPv6 error:" and leaves IPv4 with the given host.
    using IPv6Hook = std::function<std::string(const std::string& host, const std::string& port)>;

    // The tuning applied to every conversation (the MTU stays at the KCP default, 1400 bytes).
    static constexpr int kNoDelay = 1;
    static constexpr std::uint32_t kMinRto = 30;  // ms
    static constexpr int kInterval = 10;          // ms
    static constexpr int kFastResend = 2;
    static constexpr int kNoCongestionWindow = 1;
    static constexpr int kSendWindow = 128;     // segments
    static constexpr int kReceiveWindow = 128;  // segments
    // Datagrams held between two advances; more are dropped (a pass drains every 20 ms, the
    // server sends one key frame every 50 ms).
    static constexpr std::size_t kRecvQueueCapacity = 1024;

    // Applies the tuning above to a KCP state (the loopback server tunes its side the same way).
    static void ApplyTuning(platform::Kcp& kcp);

    explicit UdpSocket(EventHandler evHandler);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Picks the address family through the host hook, creates a UDP socket of that family
    // connected to host:port (port 1..65535), creates the KCP state for conv with the tuning above
    // and starts the receive loop. A socket that cannot be created or connected is logged with
    // the reason; the transport then sends nothing and IsConnected() answers false. Never throws.
    // A second Connect closes the first socket and starts a fresh conversation.
    void Connect(const std::string& host, int port, std::uint32_t conv);

    // Gives one message to KCP (segmented as needed); it leaves at the next Update. A message
    // larger than KCP accepts (127 fragments) is logged and dropped.
    void Send(std::span<const std::uint8_t> bytes);

    // The advance step, at the KCP clock's current value.
    void Update();
    // The advance step at now (KCP clock ms): feeds every queued datagram to KCP and hands each
    // whole message to evHandler, then runs KCP's update if a datagram or a send came in since the
    // last one or KCP's own schedule (mNextUpdateTime) is due.
    void Update(std::uint32_t now);

    // Closes the UDP socket; the receive loop ends. The KCP state stays until destruction.
    void Close();

    // True while the UDP socket is connected and not closed.
    bool IsConnected() const;

    // Monotonic milliseconds, low 32 bits.
    static std::uint32_t KcpClock();

    // True once the peer sent a message that can never be received whole (more fragments than the
    // receive window holds): the conversation is refused, later datagrams are not fed to KCP, and
    // the failure is logged once. Socket thread.
    bool Refused() const { return mRefused; }

    // Installs the host hook (nullptr restores the client's own, which always answers IPv4).
    // Install before Connect runs on any thread.
    static void SetIPv6Hook(IPv6Hook hook);
    // Runs the installed host hook.
    static std::string GetIPv6(const std::string& host, const std::string& port);

    // Diagnostics (socket thread): the state the advance step keeps.
    bool NeedUpdateFlag() const { return mNeedUpdateFlag; }
    std::uint32_t NextUpdateTime() const { return mNextUpdateTime; }
    // The KCP state, none before Connect.
    const platform::Kcp* Kcp() const { return mKcp.get(); }
    // mIPEndPoint: the sender of the last datagram received (any thread).
    std::optional<platform::UdpAddress> IPEndPoint() const;
    // The local address of the socket, none when not connected (any thread).
    std::optional<platform::UdpAddress> LocalAddress() const;

private:
    void Output(std::span<const std::uint8_t> datagram);
    void DeliverMessages();

    EventHandler evHandler;
    platform::DatagramQueue mRecvQueue{kRecvQueueCapacity, "battle datagrams"};
    std::unique_ptr<platform::AsyncUdpSocket> mUdpClient;  // after mRecvQueue: it pushes into it
    std::unique_ptr<platform::Kcp> mKcp;
    bool mNeedUpdateFlag = false;
    std::uint32_t mNextUpdateTime = 0;
    bool mUpdatedOnce = false;  // mNextUpdateTime means nothing before the first KCP update
    bool mSendFailing = false;  // a failing send is logged once until a send succeeds again
    bool mRefused = false;
};
