#include "platform/websocket/WebSocketClient.h"

#include <chrono>
#include <deque>
#include <future>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "engine/core/Log.h"

namespace platform::websocket {

namespace beast = boost::beast;
namespace ws = boost::beast::websocket;
namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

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
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) {
        url.target = rest.substr(slash);
    }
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

// Status codes that a close frame may carry.
std::uint16_t WireCloseCode(std::uint16_t code) {
    const bool reserved = code < 1000 || code == 1004 || code == 1005 || code == 1006 || code == 1015 ||
                          (code > 1015 && code < 3000) || code >= 5000;
    return reserved ? 1000 : code;
}

}  // namespace

// One connection: its own io_context and I/O thread. Completion handlers capture `this`; the
// owner keeps the object alive until Finish has joined the thread, so none outlives it.
class Connection {
public:
    Connection(Url url, Events events, int timeoutMs)
        : m_Url(std::move(url)), m_Events(std::move(events)), m_TimeoutMs(timeoutMs) {}
    virtual ~Connection() = default;

    void Run() {
        Start();
        m_DoneFuture = m_Done.get_future().share();
        m_Thread = std::thread([this] {
            m_Ioc.run();
            m_Done.set_value();
        });
    }

    bool Send(std::vector<std::uint8_t> bytes) {
        if (m_State.load() != ReadyState::Open) {
            return false;
        }
        asio::post(m_Ioc, [this, b = std::move(bytes)]() mutable { QueueWrite(std::move(b)); });
        return true;
    }

    void Close(std::uint16_t code, std::string reason) {
        asio::post(m_Ioc, [this, code, r = std::move(reason)]() mutable { BeginClose(code, std::move(r)); });
    }

    ReadyState State() const { return m_State.load(); }
    void Mute() { m_Muted.store(true); }

    // Waits up to waitMs for the I/O thread to end by itself, then stops it. False when called on
    // the connection's own thread (it cannot wait for itself).
    bool Finish(int waitMs) {
        if (!m_Thread.joinable()) {
            return true;
        }
        if (m_Thread.get_id() == std::this_thread::get_id()) {
            return false;
        }
        if (m_DoneFuture.wait_for(std::chrono::milliseconds(waitMs)) != std::future_status::ready) {
            m_Ioc.stop();
        }
        m_Thread.join();
        return true;
    }

protected:
    virtual void Start() = 0;
    virtual void StartWrite(const std::vector<std::uint8_t>& bytes) = 0;
    virtual void StartClose(std::uint16_t code, const std::string& reason) = 0;
    virtual void CloseSocket() = 0;

    std::chrono::milliseconds Timeout() const { return std::chrono::milliseconds(m_TimeoutMs); }

    // A step of the connect chain failed (or was abandoned by a close request).
    void FailConnect(const char* step, const error_code& ec) {
        if (!m_CloseRequested) {
            RaiseError(std::string(step) + ": " + ec.message());
        }
        End(1006, {}, false);
    }

    void Opened() {
        if (m_CloseRequested) {
            m_State.store(ReadyState::Open);
            BeginClose(m_RequestedCode, m_RequestedReason);
            return;
        }
        m_State.store(ReadyState::Open);
        Raise([&] {
            if (m_Events.onOpen)
                m_Events.onOpen();
        });
    }

    void Received(std::vector<std::uint8_t> bytes) {
        Raise([&] {
            if (m_Events.onMessage)
                m_Events.onMessage(std::move(bytes));
        });
    }

    // The read loop ended with ec; closedByPeer tells whether a close frame ended it.
    void ReadEnded(const error_code& ec, bool closeFrame, std::uint16_t code, std::string reason) {
        if (closeFrame) {
            End(code, std::move(reason), true);
            return;
        }
        if (m_Closing) {
            // Our close handshake: the connection ends once both the read and the close are done.
            m_ReadDone = true;
            if (m_CloseFinished)
                End(m_CloseOk ? code : 1006, std::move(reason), m_CloseOk);
            return;
        }
        RaiseError("read: " + ec.message());
        End(1006, {}, false);
    }

    void WriteDone(const error_code& ec) {
        m_Writing = false;
        if (ec) {
            m_WriteQueue.clear();
            if (!m_Closing) {
                RaiseError("write: " + ec.message());
            }
            CloseSocket();  // the pending read fails and ends the connection
            return;
        }
        m_WriteQueue.pop_front();
        WriteNext();
    }

    void CloseDone(const error_code& ec, std::uint16_t peerCode, std::string peerReason) {
        m_CloseFinished = true;
        m_CloseOk = !ec;
        if (ec) {
            CloseSocket();  // the pending read fails and ends the connection
        }
        if (m_ReadDone) {
            End(m_CloseOk ? peerCode : 1006, std::move(peerReason), m_CloseOk);
        }
    }

    const Url m_Url;
    asio::io_context m_Ioc;
    bool m_Ended = false;

private:
    void QueueWrite(std::vector<std::uint8_t> bytes) {
        if (m_State.load() != ReadyState::Open || m_Closing) {
            return;
        }
        m_WriteQueue.push_back(std::move(bytes));
        if (!m_Writing) {
            WriteNext();
        }
    }

    void WriteNext() {
        if (m_WriteQueue.empty()) {
            if (m_PendingClose) {
                m_PendingClose = false;
                StartClose(m_RequestedCode, m_RequestedReason);
            }
            return;
        }
        m_Writing = true;
        StartWrite(m_WriteQueue.front());
    }

    void BeginClose(std::uint16_t code, std::string reason) {
        if (m_Ended || m_Closing) {
            return;
        }
        m_RequestedCode = WireCloseCode(code);
        m_RequestedReason = std::move(reason);
        if (m_State.load() == ReadyState::Connecting) {
            m_CloseRequested = true;
            m_State.store(ReadyState::Closing);
            CloseSocket();  // the pending connect step fails quietly
            return;
        }
        m_Closing = true;
        m_State.store(ReadyState::Closing);
        if (m_Writing) {
            m_PendingClose = true;  // queued messages leave first
        } else {
            StartClose(m_RequestedCode, m_RequestedReason);
        }
    }

    void End(std::uint16_t code, std::string reason, bool clean) {
        if (m_Ended) {
            return;
        }
        m_Ended = true;
        m_State.store(ReadyState::Closed);
        CloseSocket();
        CloseEvent event{code, std::move(reason), clean};
        Raise([&] {
            if (m_Events.onClose)
                m_Events.onClose(event);
        });
    }

    void RaiseError(const std::string& what) {
        if (m_ErrorRaised) {
            return;
        }
        m_ErrorRaised = true;
        Raise([&] {
            if (m_Events.onError)
                m_Events.onError(what);
        });
    }

    template <class F>
    void Raise(F&& f) {
        if (m_Muted.load()) {
            return;
        }
        try {
            f();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("websocket event handler failed: ") + e.what());
        } catch (...) {
            engine::Log::Error("websocket event handler failed");
        }
    }

    Events m_Events;
    int m_TimeoutMs;
    std::atomic<ReadyState> m_State{ReadyState::Connecting};
    std::atomic<bool> m_Muted{false};
    std::thread m_Thread;
    std::promise<void> m_Done;
    std::shared_future<void> m_DoneFuture;
    // I/O thread only:
    std::deque<std::vector<std::uint8_t>> m_WriteQueue;
    bool m_Writing = false;
    bool m_Closing = false;
    bool m_PendingClose = false;
    bool m_CloseRequested = false;
    bool m_ErrorRaised = false;
    bool m_ReadDone = false;
    bool m_CloseFinished = false;
    bool m_CloseOk = false;
    std::uint16_t m_RequestedCode = 1000;
    std::string m_RequestedReason;
};

namespace {

template <bool Tls>
class StreamConnection final : public Connection {
    using Stream = std::conditional_t<Tls, ws::stream<beast::ssl_stream<beast::tcp_stream>>,
                                      ws::stream<beast::tcp_stream>>;

public:
    StreamConnection(Url url, Events events, int timeoutMs)
        : Connection(std::move(url), std::move(events), timeoutMs),
          m_Tls(ssl::context::tls_client),
          m_Resolver(m_Ioc),
          m_Ws(MakeStream()) {}

private:
    Stream MakeStream() {
        if constexpr (Tls) {
            m_Tls.set_default_verify_paths();
            m_Tls.set_verify_mode(ssl::verify_peer);
            return Stream(m_Ioc, m_Tls);
        } else {
            return Stream(m_Ioc);
        }
    }

    void Start() override {
        m_Resolver.async_resolve(m_Url.host, m_Url.port,
                                 [this](const error_code& ec, const tcp::resolver::results_type& results) {
                                     if (ec)
                                         return FailConnect("resolve", ec);
                                     auto& low = beast::get_lowest_layer(m_Ws);
                                     low.expires_after(Timeout());
                                     low.async_connect(results, [this](const error_code& e, const auto&) {
                                         if (e)
                                             return FailConnect("connect", e);
                                         SecureLayer();
                                     });
                                 });
    }

    void SecureLayer() {
        if constexpr (Tls) {
            auto& tls = m_Ws.next_layer();
            if (!SSL_set_tlsext_host_name(tls.native_handle(), m_Url.host.c_str())) {
                return FailConnect("tls server name", error_code(static_cast<int>(::ERR_get_error()),
                                                                 asio::error::get_ssl_category()));
            }
            tls.set_verify_callback(ssl::host_name_verification(m_Url.host));
            beast::get_lowest_layer(m_Ws).expires_after(Timeout());
            tls.async_handshake(ssl::stream_base::client, [this](const error_code& ec) {
                if (ec)
                    return FailConnect("tls handshake", ec);
                Handshake();
            });
        } else {
            Handshake();
        }
    }

    void Handshake() {
        beast::get_lowest_layer(m_Ws).expires_never();
        ws::stream_base::timeout opt{Timeout(), ws::stream_base::none(), false};
        m_Ws.set_option(opt);
        m_Ws.binary(true);
        m_Ws.read_message_max(16u * 1024u * 1024u);
        m_Ws.async_handshake(m_Url.host + ":" + m_Url.port, m_Url.target, [this](const error_code& ec) {
            if (ec)
                return FailConnect("handshake", ec);
            Opened();
            if (!m_Ended)
                Read();
        });
    }

    void Read() {
        m_Ws.async_read(m_Buffer, [this](const error_code& ec, std::size_t) {
            if (ec) {
                const bool closeFrame = ec == ws::error::closed;
                const auto reason = m_Ws.reason();
                return ReadEnded(ec, closeFrame, static_cast<std::uint16_t>(reason.code),
                                 std::string(reason.reason.c_str()));
            }
            const auto data = m_Buffer.cdata();
            std::vector<std::uint8_t> bytes(asio::buffer_size(data));
            asio::buffer_copy(asio::buffer(bytes), data);
            m_Buffer.consume(m_Buffer.size());
            Received(std::move(bytes));
            if (!m_Ended)
                Read();
        });
    }

    void StartWrite(const std::vector<std::uint8_t>& bytes) override {
        m_Ws.async_write(asio::buffer(bytes), [this](const error_code& ec, std::size_t) { WriteDone(ec); });
    }

    void StartClose(std::uint16_t code, const std::string& reason) override {
        m_Ws.async_close(
            ws::close_reason(static_cast<ws::close_code>(code), reason), [this](const error_code& ec) {
                const auto reason = m_Ws.reason();
                CloseDone(ec, static_cast<std::uint16_t>(reason.code), std::string(reason.reason.c_str()));
            });
    }

    void CloseSocket() override {
        error_code ignored;
        beast::get_lowest_layer(m_Ws).socket().close(ignored);
        m_Resolver.cancel();
    }

    ssl::context m_Tls;
    tcp::resolver m_Resolver;
    Stream m_Ws;
    beast::flat_buffer m_Buffer;
};

// A connection whose client was destroyed from inside the connection's own event: it cannot be
// joined there, so it is kept (reachable) until the process ends.
void KeepUntilExit(std::shared_ptr<Connection> conn) {
    static std::mutex* mutex = new std::mutex;
    static auto* orphans = new std::vector<std::shared_ptr<Connection>>;
    std::lock_guard lock(*mutex);
    orphans->push_back(std::move(conn));
}

}  // namespace

WebSocketClient::WebSocketClient(std::string url) : m_UrlText(std::move(url)), m_Url(ParseUrl(m_UrlText)) {}

WebSocketClient::~WebSocketClient() {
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
    RetireCurrent(true);
    std::lock_guard lock(m_Mutex);
    if (m_Url->secure) {
        m_Current = std::make_shared<StreamConnection<true>>(*m_Url, m_Events, m_ConnectTimeoutMs);
    } else {
        m_Current = std::make_shared<StreamConnection<false>>(*m_Url, m_Events, m_ConnectTimeoutMs);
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
        old = std::move(m_Current);
        retired.swap(m_Retired);
    }
    if (old) {
        if (mute) {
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
