// An asynchronous UDP socket: connected to one peer, with a receive loop that only queues the raw
// datagrams it receives.
//
// The socket runs its own I/O thread (started by StartReceive). Each receive completion copies the
// datagram into the DatagramQueue given at construction, records the sender and starts the next
// receive; it does nothing else, so the consumer drains the queue on its own thread. Sending is
// synchronous on the caller's thread (a connected UDP send does not wait for the peer).
//
// Thread: Connect, StartReceive and Close from one owning thread; Send from one thread at a time
// (it may differ from the owner); LastSender, LocalAddress and IsOpen from any thread. Close must
// not run while Send runs on another thread (the owner serialises them).
// Lifetime: the queue must outlive the socket. The destructor closes the socket and joins the I/O
// thread; no completion runs after it returns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/udp/DatagramQueue.h"

namespace platform {

enum class UdpFamily { IPv4, IPv6 };

struct UdpAddress {
    std::string address;  // numeric form, "127.0.0.1" or "::1"
    std::uint16_t port = 0;
};

class AsyncUdpSocket {
public:
    explicit AsyncUdpSocket(DatagramQueue& queue);
    ~AsyncUdpSocket();
    AsyncUdpSocket(const AsyncUdpSocket&) = delete;
    AsyncUdpSocket& operator=(const AsyncUdpSocket&) = delete;

    // Resolves host (numeric or a name) in the family, opens a socket of that family and connects
    // it to host:port. On failure returns false with a readable reason in error; the socket stays
    // closed. Blocks for the name look-up.
    bool Connect(const std::string& host, std::uint16_t port, UdpFamily family, std::string& error);

    // Starts the receive loop on the I/O thread. False (nothing started) when not connected or
    // already started; when the thread cannot be started, the failure is logged and the socket
    // closed.
    bool StartReceive();

    // Sends one datagram to the connected peer. False when the socket is closed or the send failed
    // (the reason goes to error when given).
    bool Send(std::span<const std::uint8_t> datagram, std::string* error = nullptr);

    // Closes the socket and ends the receive loop (joins the I/O thread). Idempotent.
    void Close();

    bool IsOpen() const;
    // The sender of the last datagram received, none before the first.
    std::optional<UdpAddress> LastSender() const;
    // The local address the socket is bound to, none when closed.
    std::optional<UdpAddress> LocalAddress() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace platform
