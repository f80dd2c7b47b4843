// Inside the WebSocket client only: the connection over a Beast WebSocket stream, plain or over TLS.
// Each form is instantiated in a file of its own (WebSocketPlain.cpp, WebSocketTls.cpp), so the two
// heavy instantiations compile in parallel.
#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "platform/websocket/Connection.h"

namespace platform::websocket {

namespace beast = boost::beast;
namespace ws = boost::beast::websocket;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

// Carries a connection through look-up, TCP connect, the TLS handshake when Tls is true, the
// WebSocket handshake and then one read after another. Each step starts in the completion handler
// of the step before, so everything after the look-up request runs on the I/O thread. Results go
// to the base class, which keeps the state, raises the events and decides when to write or close.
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
    // Runs while m_Ws is being initialised and uses m_Tls, so m_Tls must stay declared before
    // m_Ws.
    Stream MakeStream() {
        if constexpr (Tls) {
            // Trusted roots come from OpenSSL's default locations; with verify_peer, a certificate
            // chain that does not lead to one of them fails the handshake.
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
                                     // One deadline for the whole connect, shared by all the
                                     // resolved addresses it tries.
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
            // Names the host in the TLS greeting, so a server with several sites on one address
            // can choose the matching certificate. It has to be set before the handshake starts.
            if (!SSL_set_tlsext_host_name(tls.native_handle(), m_Url.host.c_str())) {
                return FailConnect("tls server name", error_code(static_cast<int>(::ERR_get_error()),
                                                                 asio::error::get_ssl_category()));
            }
            // The chain check alone would accept a valid certificate issued for another host; this
            // also requires it to match m_Url.host.
            tls.set_verify_callback(ssl::host_name_verification(m_Url.host));
            // Starts the deadline afresh: with a timeout of 5000 ms, the connect and the TLS
            // handshake may take up to 5 seconds each.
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
        // The WebSocket stream's own timeouts take over here; a TCP deadline left running would
        // later cut an open connection.
        beast::get_lowest_layer(m_Ws).expires_never();
        // Limits the opening and closing handshakes to Timeout(), with no idle limit and no
        // keep-alive pings.
        ws::stream_base::timeout opt{Timeout(), ws::stream_base::none(), false};
        m_Ws.set_option(opt);
        m_Ws.binary(true);
        // 16 * 1024 * 1024 is 16777216 bytes; a larger message ends the read with an error.
        m_Ws.read_message_max(16u * 1024u * 1024u);
        m_Ws.async_handshake(m_Url.host + ":" + m_Url.port, m_Url.target, [this](const error_code& ec) {
            if (ec)
                return FailConnect("handshake", ec);
            Opened();
            // Reading starts even if Opened has just begun a requested close, because the base
            // waits for the read to end as well as the close.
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
            // Empties the buffer after the copy; otherwise the next message would be appended to
            // this one.
            m_Buffer.consume(m_Buffer.size());
            Received(std::move(bytes));
            if (!m_Ended)
                Read();
        });
    }

    // The bytes are not copied: they are the front of the base's write queue and must stay there
    // until WriteDone removes them. Messages added behind them do not move them, as the queue is a
    // deque.
    void StartWrite(const std::vector<std::uint8_t>& bytes) override {
        m_Ws.async_write(asio::buffer(bytes), [this](const error_code& ec, std::size_t) { WriteDone(ec); });
    }

    void StartClose(std::uint16_t code, const std::string& reason) override {
        m_Ws.async_close(
            ws::close_reason(static_cast<ws::close_code>(code), reason), [this](const error_code& ec) {
                const auto peer = m_Ws.reason();
                CloseDone(ec, static_cast<std::uint16_t>(peer.code), std::string(peer.reason.c_str()));
            });
    }

    // Makes pending socket operations fail, and cancels the look-up for the case where no socket
    // is open yet. It may run more than once, since End calls it as well, so the error is ignored.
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

}  // namespace platform::websocket
