/*
 * Turns a URL into at most one live connection at a time and forwards sends, closes and state
 * queries to it. ConnectAsync first retires the previous connection through RetireCurrent, then
 * builds a TLS or plain one from the parsed URL and runs it. m_Mutex guards the pointers and is
 * released before waiting on a connection, because an event running on the I/O thread may call
 * back into the client and need the same lock. Connections that could not be joined wait in
 * m_Retired for the next retirement or the destructor.
 */
#include "platform/websocket/WebSocketClient.h"

#include "platform/websocket/Connection.h"

namespace platform::websocket {

std::optional<Url> ParseUrl(const std::string& text) {
    Url url;
    std::string rest;
    if (text.rfind("ws://", 0) == 0) {
        rest = text.substr(5);
    } else if (text.rfind("wss://", 0) == 0) {
        url.secure = true;
        rest = text.substr(6);
    } else {
        return std::nullopt;
    }
    const auto slash = rest.find('/');
    // Without a slash the position is npos, so substr takes the whole rest and target keeps its
    // default "/".
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) {
        url.target = rest.substr(slash);
    }
    // The last colon starts a port only when no ']' follows it. "[::1]:8080" splits into "[::1]"
    // and "8080", while in "[::1]" the last colon lies inside the brackets, so the scheme's
    // default port applies. The brackets are stripped further down, leaving "::1".
    const auto colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        url.host = authority.substr(0, colon);
        url.port = authority.substr(colon + 1);
        if (url.port.empty() || url.port.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
    } else {
        url.host = authority;
        url.port = url.secure ? "443" : "80";
    }
    if (url.host.size() > 2 && url.host.front() == '[' && url.host.back() == ']') {
        url.host = url.host.substr(1, url.host.size() - 2);
    }
    if (url.host.empty()) {
        return std::nullopt;
    }
    return url;
}

namespace {

// A connection whose client was destroyed from inside the connection's own event: it cannot be
// joined there, so it is kept (reachable) until the process ends.
void KeepUntilExit(std::shared_ptr<Connection> conn) {
    // Both objects are allocated and never deleted, so no static destructor at exit can destroy a
    // connection whose thread may still be running.
    static std::mutex* mutex = new std::mutex;
    static auto* orphans = new std::vector<std::shared_ptr<Connection>>;
    std::lock_guard lock(*mutex);
    orphans->push_back(std::move(conn));
}

}  // namespace

WebSocketClient::WebSocketClient(std::string url) : m_UrlText(std::move(url)), m_Url(ParseUrl(m_UrlText)) {}

WebSocketClient::~WebSocketClient() {
    // RetireCurrent puts a connection it cannot join back into m_Retired, so the list is drained
    // afterwards.
    RetireCurrent(true);
    std::vector<std::shared_ptr<Connection>> retired;
    {
        std::lock_guard lock(m_Mutex);
        retired.swap(m_Retired);
    }
    for (auto& old : retired) {
        if (!old->Finish(1000)) {
            KeepUntilExit(std::move(old));
        }
    }
}

void WebSocketClient::SetEvents(Events events) {
    std::lock_guard lock(m_Mutex);
    m_Events = std::move(events);
}

bool WebSocketClient::ConnectAsync() {
    if (!m_Url) {
        engine::Log::Error("websocket: bad url " + m_UrlText);
        return false;
    }
    // Must come before the lock below: RetireCurrent takes m_Mutex itself, and a std::mutex cannot
    // be locked twice by one thread.
    RetireCurrent(true);
    std::lock_guard lock(m_Mutex);
    if (m_Url->secure) {
        m_Current = MakeTlsConnection(*m_Url, m_Events, m_ConnectTimeoutMs);
    } else {
        m_Current = MakePlainConnection(*m_Url, m_Events, m_ConnectTimeoutMs);
    }
    m_Current->Run();
    return true;
}

// Ends the current connection (its events muted when asked) before another one starts, and
// joins connections retired earlier from inside their own events.
void WebSocketClient::RetireCurrent(bool mute) {
    std::shared_ptr<Connection> old;
    std::vector<std::shared_ptr<Connection>> retired;
    {
        std::lock_guard lock(m_Mutex);
        // From here on State reports Closed and Send returns false, even while the old connection
        // is still finishing.
        old = std::move(m_Current);
        retired.swap(m_Retired);
    }
    if (old) {
        if (mute) {
            // Muting has to precede Close, otherwise the closing could still raise events.
            old->Mute();
        }
        old->Close(1000, {});
        retired.push_back(std::move(old));
    }
    std::vector<std::shared_ptr<Connection>> keep;
    for (auto& conn : retired) {
        if (!conn->Finish(1000)) {
            // We are on that connection's own thread (inside one of its events): it ends by
            // itself once the event returns; join it next time.
            keep.push_back(std::move(conn));
        }
    }
    std::lock_guard lock(m_Mutex);
    for (auto& conn : keep) {
        m_Retired.push_back(std::move(conn));
    }
}

void WebSocketClient::CloseAndWait() {
    RetireCurrent(false);
}

bool WebSocketClient::Send(std::vector<std::uint8_t> bytes) {
    std::shared_ptr<Connection> current;
    {
        std::lock_guard lock(m_Mutex);
        // The copied pointer keeps the connection alive if another thread retires it while Send
        // runs outside the lock.
        current = m_Current;
    }
    return current && current->Send(std::move(bytes));
}

void WebSocketClient::CloseAsync(std::uint16_t code, std::string reason) {
    std::shared_ptr<Connection> current;
    {
        std::lock_guard lock(m_Mutex);
        current = m_Current;
    }
    if (current) {
        current->Close(code, std::move(reason));
    }
}

ReadyState WebSocketClient::State() const {
    std::lock_guard lock(m_Mutex);
    return m_Current ? m_Current->State() : ReadyState::Closed;
}

}  // namespace platform::websocket
