// A small WebSocket server on 127.0.0.1 for the loopback test server (Boost.Beast).
//
// It accepts any number of connections and hands every received message to the events; it knows
// nothing of the game. One I/O thread runs everything: the events are raised there, in order.
//
// Thread: Start and Stop from one controlling thread; Send, Close, Drop and Connections from any
// thread (they are queued to the I/O thread). Lifetime: Stop (or the destructor) ends every
// connection and joins the I/O thread; no event runs after it has returned.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace testserver {

class WsServer {
public:
    using ConnId = std::uint64_t;

    struct Events {
        std::function<void(ConnId)> onOpen;
        std::function<void(ConnId, std::vector<std::uint8_t>)> onMessage;
        std::function<void(ConnId)> onClose;
    };

    WsServer();
    ~WsServer();
    WsServer(const WsServer&) = delete;
    WsServer& operator=(const WsServer&) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port). False when the port cannot be bound.
    bool Start(std::uint16_t port, Events events);
    void Stop();
    // The bound port (after a successful Start).
    std::uint16_t Port() const;

    // Queues one binary message; false for an unknown connection.
    bool Send(ConnId id, std::vector<std::uint8_t> bytes);
    // Starts a close handshake with this status.
    void Close(ConnId id, std::uint16_t code = 1000);
    // Ends the TCP connection at once, without a close handshake.
    void Drop(ConnId id);
    // Open connections, oldest first.
    std::vector<ConnId> Connections() const;
    // The close status of the last close frame a client sent (0 when none yet).
    std::uint16_t LastClientCloseCode() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace testserver
