// A WebSocket client for binary messages over Boost.Beast ("ws://host:port/path" or "wss://...").
//
// Connect and close are asynchronous; the four events (open, message, error, close) are raised on
// the client's own I/O thread, one connection at a time, in the order things happen. After an
// error the close event follows (code 1006), so a subscriber that only watches close sees every
// end of a connection.
//
// Thread: every public function may be called from any thread, including from inside an event.
// Send only queues the message; it is written on the I/O thread, in call order. Events must not
// block for long (they hold up the connection's reading).
//
// Lifetime: one client object can connect again after a close ("a reconnection is a new connect on
// the same object"); a new ConnectAsync first ends the previous connection without raising its
// events. The destructor ends the connection and waits (bounded) for its I/O thread; no event runs
// after the destructor has returned.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::websocket {

enum class ReadyState { Connecting, Open, Closing, Closed };

// The parts of a WebSocket URL. Port is the given one or the scheme's default (80 / 443).
struct Url {
    bool secure = false;
    std::string host;
    std::string port;
    std::string target = "/";
};

// Parses "ws://host[:port][/path]" or "wss://..."; none for anything else.
std::optional<Url> ParseUrl(const std::string& text);

struct CloseEvent {
    std::uint16_t code = 1005;  // the peer's close status, 1006 when the connection just ended
    std::string reason;
    bool wasClean = false;  // a close handshake took place
};

struct Events {
    std::function<void()> onOpen;
    // One whole binary (or text) message, as received.
    std::function<void(std::vector<std::uint8_t>)> onMessage;
    // A readable description of what failed (connect, handshake, read or write).
    std::function<void(const std::string&)> onError;
    std::function<void(const CloseEvent&)> onClose;
};

class Connection;

class WebSocketClient {
public:
    explicit WebSocketClient(std::string url);
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // The events of every later connection. Set before ConnectAsync; a change applies from the
    // next connection on.
    void SetEvents(Events events);

    // Starts connecting (resolve, TCP, TLS for wss, WebSocket handshake; each step bounded by
    // ConnectTimeoutMs). Returns false (and raises nothing) when the URL cannot be parsed.
    bool ConnectAsync();

    // Queues one binary message. False when the connection is not open (nothing is queued).
    bool Send(std::vector<std::uint8_t> bytes);

    // Starts the close handshake with this status (1000 normal closure by default). Status codes
    // that may not appear on the wire (1005, 1006, 1015, below 1000) are sent as 1000. Closing a
    // connection that is still connecting abandons it (close event with 1006).
    void CloseAsync(std::uint16_t code = 1000, std::string reason = {});

    // Closes the connection (status 1000) and waits, bounded, for its I/O thread to end; its close
    // event still runs. Not from inside an event of this client.
    void CloseAndWait();

    ReadyState State() const;
    const std::string& UrlText() const { return m_UrlText; }

    // Bound of each connect step, milliseconds (default 5000).
    void SetConnectTimeoutMs(int ms) { m_ConnectTimeoutMs = ms; }

private:
    void RetireCurrent(bool mute);

    std::string m_UrlText;
    std::optional<Url> m_Url;
    int m_ConnectTimeoutMs = 5000;
    mutable std::mutex m_Mutex;  // guards m_Events, m_Current and m_Retired
    Events m_Events;
    std::shared_ptr<Connection> m_Current;
    std::vector<std::shared_ptr<Connection>> m_Retired;  // ended, not yet joined
};

}  // namespace platform::websocket
