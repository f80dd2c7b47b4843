/*
 * Runs a connected UDP socket whose receives complete on a private I/O thread, while sends go out
 * directly on the caller's thread. The order is Connect, StartReceive, Close; in between, each
 * good completion stores the sender, queues the bytes and starts the next receive, so one receive
 * at most is pending. One mutex guards the socket object across the threads and a second one
 * guards only the last sender.
 */
#include "platform/udp/AsyncUdpSocket.h"

#include <array>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>

#include "engine/core/Log.h"

namespace platform {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {

UdpAddress ToAddress(const udp::endpoint& endpoint) {
    return UdpAddress{endpoint.address().to_string(), endpoint.port()};
}

}  // namespace

struct AsyncUdpSocket::Impl {
    explicit Impl(DatagramQueue& q) : queue(q) {}

    void StartOneReceive();
    void OnReceive(const boost::system::error_code& error, std::size_t size);
    void CloseSocketLocked();

    DatagramQueue& queue;
    asio::io_context io;
    // Guards the socket object: receive initiation (I/O thread), Send (caller's thread), Connect
    // and close. The pending receive itself runs in the reactor without it.
    mutable std::mutex socketMutex;
    // Declared after io, so it is destroyed before the context it depends on.
    udp::socket socket{io};
    std::thread thread;
    // Mirrors the socket's open state, so IsOpen need not wait for socketMutex, which Connect
    // holds during the whole name look-up.
    std::atomic<bool> open{false};

    // Touched only on the I/O thread while a receive is pending.
    std::array<std::uint8_t, 65536> buffer{};
    // Written by the pending receive along with buffer, so it has to be a member and not a local
    // of StartOneReceive.
    udp::endpoint sender;
    bool receiveErrorLogged = false;

    mutable std::mutex senderMutex;
    std::optional<UdpAddress> lastSender;  // guarded by senderMutex
};

// The caller must hold socketMutex, as StartReceive and OnReceive both do.
void AsyncUdpSocket::Impl::StartOneReceive() {
    socket.async_receive_from(
        asio::buffer(buffer), sender,
        [this](const boost::system::error_code& error, std::size_t size) { OnReceive(error, size); });
}

void AsyncUdpSocket::Impl::OnReceive(const boost::system::error_code& error, std::size_t size) {
    if (error == asio::error::operation_aborted)
        return;
    std::lock_guard lock(socketMutex);
    // A receive may have completed just before the socket was closed, and then carries no abort
    // error; this check stops the loop in that case.
    if (!socket.is_open())
        return;
    if (!error) {
        {
            // Nested inside socketMutex. LastSender takes this lock alone, so the two cannot
            // deadlock.
            std::lock_guard senderLock(senderMutex);
            lastSender = ToAddress(sender);
        }
        // An empty datagram still updates lastSender but is not queued.
        if (size > 0)
            queue.Push(DatagramQueue::Datagram(buffer.begin(), buffer.begin() + size));
    } else if (!receiveErrorLogged) {
        // A connected UDP socket reports an unreachable peer here; keep listening, say it once.
        receiveErrorLogged = true;
        engine::Log::Warning("UDP receive failed: " + error.message());
    }
    StartOneReceive();
}

// The caller must hold socketMutex. Closing cancels a pending receive, whose handler then returns
// without starting another; a repeated call changes nothing.
void AsyncUdpSocket::Impl::CloseSocketLocked() {
    open = false;
    if (!socket.is_open())
        return;
    boost::system::error_code ignored;
    socket.close(ignored);
}

AsyncUdpSocket::AsyncUdpSocket(DatagramQueue& queue) : m_Impl(std::make_unique<Impl>(queue)) {}

AsyncUdpSocket::~AsyncUdpSocket() {
    Close();
}

bool AsyncUdpSocket::Connect(const std::string& host, std::uint16_t port, UdpFamily family,
                             std::string& error) {
    std::lock_guard lock(m_Impl->socketMutex);
    if (m_Impl->socket.is_open()) {
        error = "UDP socket already connected";
        return false;
    }
    if (host.empty()) {
        // The resolver would read an empty host as the local machine.
        error = "no host given for the UDP socket";
        return false;
    }
    udp protocol = family == UdpFamily::IPv6 ? udp::v6() : udp::v4();
    boost::system::error_code ec;
    udp::resolver resolver(m_Impl->io);
    // Asking for one family only makes the results match the socket opened below. The first one is
    // used and later ones are not tried.
    auto results = resolver.resolve(protocol, host, std::to_string(port), ec);
    if (ec || results.empty()) {
        error = "cannot resolve " + host + ": " + (ec ? ec.message() : std::string("no address"));
        return false;
    }
    m_Impl->socket.open(protocol, ec);
    if (!ec)
        m_Impl->socket.connect(results.begin()->endpoint(), ec);
    // Covers a failed open and a failed connect. After the latter the socket is still open and
    // must be closed, or the next Connect would report it as already connected.
    if (ec) {
        error = "cannot connect UDP socket to " + host + ":" + std::to_string(port) + ": " + ec.message();
        m_Impl->CloseSocketLocked();
        return false;
    }
    m_Impl->open = true;
    return true;
}

bool AsyncUdpSocket::StartReceive() {
    std::lock_guard lock(m_Impl->socketMutex);
    if (!m_Impl->socket.is_open() || m_Impl->thread.joinable())
        return false;
    // Started before the thread, because run() returns at once when the context has no work.
    m_Impl->StartOneReceive();
    try {
        m_Impl->thread = std::thread([impl = m_Impl.get()] { impl->io.run(); });
    } catch (const std::system_error& e) {
        engine::Log::Error(std::string("UDP receive thread not started: ") + e.what());
        m_Impl->CloseSocketLocked();
        return false;
    }
    return true;
}

bool AsyncUdpSocket::Send(std::span<const std::uint8_t> datagram, std::string* error) {
    std::lock_guard lock(m_Impl->socketMutex);
    if (!m_Impl->socket.is_open()) {
        if (error)
            *error = "UDP socket is closed";
        return false;
    }
    boost::system::error_code ec;
    m_Impl->socket.send(asio::buffer(datagram.data(), datagram.size()), 0, ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return false;
    }
    return true;
}

void AsyncUdpSocket::Close() {
    Impl& impl = *m_Impl;
    if (impl.thread.joinable()) {
        // Close on the I/O thread, so the socket is never closed under a running completion; the
        // aborted receive then lets the loop run out.
        asio::post(impl.io, [&impl] {
            std::lock_guard lock(impl.socketMutex);
            impl.CloseSocketLocked();
        });
        // A thread cannot join itself. Here the posted close runs after the current handler
        // returns, and the thread stays joinable for a later Close by the owner.
        if (impl.thread.get_id() == std::this_thread::get_id())
            return;
        impl.thread.join();
    }
    // This is the close that counts when no receive thread was started; after a join the socket is
    // normally closed already.
    std::lock_guard lock(impl.socketMutex);
    impl.CloseSocketLocked();
}

bool AsyncUdpSocket::IsOpen() const {
    return m_Impl->open;
}

std::optional<UdpAddress> AsyncUdpSocket::LastSender() const {
    std::lock_guard lock(m_Impl->senderMutex);
    return m_Impl->lastSender;
}

std::optional<UdpAddress> AsyncUdpSocket::LocalAddress() const {
    std::lock_guard lock(m_Impl->socketMutex);
    if (!m_Impl->socket.is_open())
        return std::nullopt;
    boost::system::error_code ec;
    udp::endpoint local = m_Impl->socket.local_endpoint(ec);
    if (ec)
        return std::nullopt;
    return ToAddress(local);
}

}  // namespace platform
