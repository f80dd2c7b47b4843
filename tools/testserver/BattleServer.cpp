/*
 * Runs KCP conversations over one loopback UDP socket, all on the io_context's thread. Receive
 * keeps one read pending; OnDatagram checks each datagram, finds or opens its conversation, feeds
 * it to KCP, and Drain hands the finished messages to the callback. Tick runs every 10 ms to drop
 * idle conversations and to drive KCP's timers. The callback may change the conversation map, so
 * code that runs after it must look a conversation up again by id and not keep a reference.
 */
#include "BattleServer.h"

#include <boost/asio/ip/address.hpp>

#include "net/UdpSocket.h"

namespace testserver {

namespace asio = boost::asio;
using udp = boost::asio::ip::udp;
using error_code = boost::system::error_code;

namespace {

// Every segment of the datagram has a known command, the same conversation and its data inside
// the datagram.
bool IsWellFormed(std::span<const std::uint8_t> datagram) {
    // The first header fixes the conversation id that each later segment must repeat.
    const auto first = platform::DecodeKcpHeader(datagram);
    if (!first)
        return false;
    while (!datagram.empty()) {
        const auto header = platform::DecodeKcpHeader(datagram);
        if (!header || header->conv != first->conv ||
            header->cmd < static_cast<std::uint8_t>(platform::KcpCommand::Push) ||
            header->cmd > static_cast<std::uint8_t>(platform::KcpCommand::WindowTell) ||
            header->len > datagram.size() - platform::kKcpHeaderSize)
            return false;
        // Moves past this segment's header and data. The loop ends well only when the segments
        // fill the datagram exactly; left-over bytes are read as another header.
        datagram = datagram.subspan(platform::kKcpHeaderSize + header->len);
    }
    return true;
}

}  // namespace

BattleServer::BattleServer(asio::io_context& ioc, Limits limits)
    : m_Ioc(ioc), m_Limits(limits), m_Socket(ioc), m_Timer(ioc), m_Buffer(64 * 1024) {}

bool BattleServer::Start(std::uint16_t port, OnMessage onMessage) {
    m_OnMessage = std::move(onMessage);
    error_code ec;
    const udp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    m_Socket.open(endpoint.protocol(), ec);
    if (!ec)
        m_Socket.bind(endpoint, ec);
    if (ec) {
        m_Socket.close(ec);
        return false;
    }
    // Asks the socket for the port, since with port 0 the system has picked one.
    m_Port = m_Socket.local_endpoint().port();
    Receive();
    // The first Tick runs at once and arms the timer for the next.
    Tick();
    return true;
}

void BattleServer::Stop() {
    // Set before the cancel, because a timer handler that is already queued still runs without an
    // error; Tick then sees the flag and does not arm the timer again.
    m_Stopped = true;
    error_code ignored;
    m_Socket.close(ignored);
    m_Timer.cancel();
}

std::uint32_t BattleServer::Now() const {
    // Milliseconds since construction, cut to 32 bits, so the value wraps after about 49.7 days.
    // Times must be compared by unsigned difference, as Open and Expire do.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_Epoch);
    return static_cast<std::uint32_t>(ms.count());
}

void BattleServer::Receive() {
    // m_Buffer and m_From belong to the pending read. The next one starts only after OnDatagram
    // has finished with them.
    m_Socket.async_receive_from(
        asio::buffer(m_Buffer), m_From, [this](const error_code& ec, std::size_t size) {
            if (ec) {
                if (ec == asio::error::operation_aborted || m_Stopped)
                    return;
                return Receive();  // e.g. a port-unreachable report from a client that went away
            }
            OnDatagram(size);
            Receive();
        });
}

void BattleServer::OnDatagram(std::size_t size) {
    const std::span<const std::uint8_t> datagram(m_Buffer.data(), size);
    if (!IsWellFormed(datagram))
        return;
    const std::uint32_t conv = platform::DecodeKcpHeader(datagram)->conv;
    Conversation& c = Open(conv, m_From);
    // Replies follow the latest sender, so a client that comes back from another port keeps its
    // conversation.
    c.peer = m_From;
    c.lastSeen = Now();
    c.kcp->Input(std::span<const std::uint8_t>(m_Buffer.data(), size));
    c.kcp->Update(Now());
    // Passes the id and not `c`: the callback may forget the conversation, which would leave the
    // reference dangling.
    Drain(conv);
}

// Returns the conversation of this id, creating it when needed. References into a std::map survive
// other inserts, so the result stays valid until this entry is erased.
BattleServer::Conversation& BattleServer::Open(std::uint32_t conv, const udp::endpoint& peer) {
    auto it = m_Conversations.find(conv);
    if (it != m_Conversations.end())
        return it->second;
    // At the limit the entry with the longest silence makes room. The empty check covers a limit
    // of 0, where there is nothing to evict and one conversation can still live.
    if (m_Conversations.size() >= m_Limits.maxConversations && !m_Conversations.empty()) {
        const std::uint32_t now = Now();
        auto oldest = m_Conversations.begin();
        for (auto at = m_Conversations.begin(); at != m_Conversations.end(); ++at) {
            if (now - at->second.lastSeen > now - oldest->second.lastSeen)
                oldest = at;
        }
        m_Conversations.erase(oldest);
    }
    Conversation c;
    c.peer = peer;
    // Captures the id and not the address of `c`, which is moved into the map below. Looking the
    // peer up at each send also picks up a changed address.
    c.kcp = std::make_unique<platform::Kcp>(conv, [this, conv](std::span<const std::uint8_t> datagram) {
        auto found = m_Conversations.find(conv);
        if (found == m_Conversations.end())
            return;
        error_code ignored;
        m_Socket.send_to(asio::buffer(datagram.data(), datagram.size()), found->second.peer, 0, ignored);
    });
    UdpSocket::ApplyTuning(*c.kcp);
    return m_Conversations.emplace(conv, std::move(c)).first->second;
}

// Hands every whole message of a conversation to the callback (which may send or forget).
void BattleServer::Drain(std::uint32_t conv) {
    for (;;) {
        // Looked up again in each round, because the callback of the round before may have erased
        // the conversation.
        auto it = m_Conversations.find(conv);
        if (it == m_Conversations.end())
            return;
        const int size = it->second.kcp->PeekSize();
        if (size < 0)
            return;
        std::vector<std::uint8_t> message(static_cast<std::size_t>(size));
        if (it->second.kcp->Recv(message) < 0)
            return;
        // An empty message is taken off the queue but not reported.
        if (!message.empty() && m_OnMessage)
            m_OnMessage(conv, std::move(message));
    }
}

void BattleServer::Tick() {
    if (m_Stopped)
        return;
    const std::uint32_t now = Now();
    Expire(now);
    for (auto& [conv, c] : m_Conversations)
        c.kcp->Update(now);
    m_Timer.expires_after(std::chrono::milliseconds(10));
    m_Timer.async_wait([this](const error_code& ec) {
        if (!ec)
            Tick();
    });
}

void BattleServer::Expire(std::uint32_t now) {
    const auto idle = static_cast<std::uint32_t>(m_Limits.idle.count());
    for (auto it = m_Conversations.begin(); it != m_Conversations.end();) {
        // The unsigned difference stays right across a wrap: last seen at 4294967000 and now 704
        // gives 1000 ms.
        if (now - it->second.lastSeen > idle) {
            it = m_Conversations.erase(it);
        } else {
            ++it;
        }
    }
}

bool BattleServer::Send(std::uint32_t conv, std::span<const std::uint8_t> message) {
    auto it = m_Conversations.find(conv);
    if (it == m_Conversations.end())
        return false;
    if (!it->second.kcp->Send(message))
        return false;
    it->second.kcp->Update(Now());
    // Sends right away; otherwise the message could wait for the next Tick, up to 10 ms.
    it->second.kcp->Flush();
    return true;
}

bool BattleServer::SendDatagram(std::uint32_t conv, std::span<const std::uint8_t> datagram) {
    auto it = m_Conversations.find(conv);
    if (it == m_Conversations.end())
        return false;
    error_code ignored;
    m_Socket.send_to(asio::buffer(datagram.data(), datagram.size()), it->second.peer, 0, ignored);
    return true;
}

// An unknown id is ignored. Messages still queued in the conversation are lost with it.
void BattleServer::Forget(std::uint32_t conv) {
    m_Conversations.erase(conv);
}

std::vector<std::uint32_t> BattleServer::Conversations() const {
    std::vector<std::uint32_t> convs;
    for (const auto& [conv, c] : m_Conversations)
        convs.push_back(conv);
    return convs;
}

}  // namespace testserver
