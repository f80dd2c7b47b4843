// The battle side of the loopback server: one UDP socket on 127.0.0.1 and one KCP conversation per
// conversation id that a datagram names, with the client's own tuning (UdpSocket::ApplyTuning).
// Knows nothing of the game: whole KCP messages in, whole KCP messages out.
//
// Conversations are bounded: a datagram that is not well-formed KCP opens none, at most
// Limits::maxConversations live at once (a new one then replaces the one heard from least
// recently), and one not heard from for Limits::idle is dropped.
//
// Thread: everything runs on the io_context given at construction (one thread); call Start before
// that thread runs, and Send/Forget/Conversations from inside it (post to it from elsewhere).
// Lifetime: Stop closes the socket; the object must outlive the io_context's run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/kcp/Kcp.h"

namespace testserver {

// The bounds of the battle side's conversations.
struct BattleLimits {
    std::size_t maxConversations = 256;
    std::chrono::milliseconds idle = std::chrono::seconds(60);
};

class BattleServer {
public:
    using OnMessage = std::function<void(std::uint32_t conv, std::vector<std::uint8_t> message)>;

    using Limits = BattleLimits;

    explicit BattleServer(boost::asio::io_context& ioc, Limits limits = {});

    // Binds 127.0.0.1:port (0 picks a free port) and starts receiving. False when it cannot bind.
    bool Start(std::uint16_t port, OnMessage onMessage);
    void Stop();
    std::uint16_t Port() const { return m_Port; }

    // Queues one message on a conversation; false when the conversation is unknown.
    bool Send(std::uint32_t conv, std::span<const std::uint8_t> message);
    // Sends one datagram as it is to a conversation's peer, outside KCP; false when unknown.
    bool SendDatagram(std::uint32_t conv, std::span<const std::uint8_t> datagram);
    // Drops a conversation (its later datagrams start a fresh one).
    void Forget(std::uint32_t conv);
    std::vector<std::uint32_t> Conversations() const;

private:
    struct Conversation {
        std::unique_ptr<platform::Kcp> kcp;
        boost::asio::ip::udp::endpoint peer;
        std::uint32_t lastSeen = 0;  // Now() of its last datagram
    };

    std::uint32_t Now() const;
    void Receive();
    void OnDatagram(std::size_t size);
    void Tick();
    void Expire(std::uint32_t now);
    void Drain(std::uint32_t conv);
    Conversation& Open(std::uint32_t conv, const boost::asio::ip::udp::endpoint& peer);

    boost::asio::io_context& m_Ioc;
    const Limits m_Limits;
    boost::asio::ip::udp::socket m_Socket;
    boost::asio::steady_timer m_Timer;
    boost::asio::ip::udp::endpoint m_From;
    std::vector<std::uint8_t> m_Buffer;
    std::map<std::uint32_t, Conversation> m_Conversations;
    OnMessage m_OnMessage;
    std::uint16_t m_Port = 0;
    bool m_Stopped = false;
    const std::chrono::steady_clock::time_point m_Epoch = std::chrono::steady_clock::now();
};

}  // namespace testserver
