/*
 * Runs a WebSocket endpoint on the loopback address, with one I/O thread doing the socket work and
 * raising the events. Public calls find the connection under a mutex and post the work to that
 * thread, so the state inside a session needs no lock. A connection passes from its handshake to a
 * read loop that feeds onMessage, with a write queue beside it. When the handshake or a read
 * fails, it leaves the map and onClose is raised.
 */
#include "WsServer.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace testserver {

namespace beast = boost::beast;
namespace ws = boost::beast::websocket;
namespace asio = boost::asio;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// One connection, touched only from the I/O thread once Run has begun. Pending operations hold a
// shared_ptr to it, so it outlives its map entry until the last handler is gone. It must already
// be owned by a shared_ptr when Run is called.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(WsServer::ConnId id, tcp::socket socket) : m_Id(id), m_Ws(std::move(socket)) {}

    WsServer::ConnId Id() const { return m_Id; }

    template <class OnOpen, class OnMessage, class OnEnd>
    void Run(OnOpen onOpen, OnMessage onMessage, OnEnd onEnd) {
        m_OnMessage = std::move(onMessage);
        m_OnEnd = std::move(onEnd);
        m_Ws.set_option(ws::stream_base::timeout::suggested(beast::role_type::server));
        // Outgoing messages are marked binary; the type of incoming ones is not checked.
        m_Ws.binary(true);
        m_Ws.async_accept([self = shared_from_this(), onOpen = std::move(onOpen)](const error_code& ec) {
            if (ec)
                return self->End();
            self->m_Open = true;
            onOpen(self->m_Id);
            // Work that arrived during the handshake starts here. Queued messages go first, and
            // WriteNext begins the waiting close once the queue is empty.
            if (!self->m_Queue.empty()) {
                self->WriteNext();
            } else if (self->m_Closing) {
                self->StartClose();
            }
            // Reading starts after onOpen has returned, so onOpen comes before the first
            // onMessage.
            self->Read();
        });
    }

    // Writes and closes asked for before the handshake has finished wait for it.
    void Write(std::vector<std::uint8_t> bytes) {
        if (m_Ended || m_Closing)
            return;
        m_Queue.push_back(std::move(bytes));
        if (m_Open && !m_Writing)
            WriteNext();
    }

    // Refuses later writes but lets queued ones out first. With A in flight and B queued,
    // Close(1001) only records the code; A completes, B is written, then WriteNext finds the queue
    // empty and starts the close with 1001. A second Close is ignored, so the first code stands.
    void Close(std::uint16_t code) {
        if (m_Ended || m_Closing)
            return;
        m_Closing = true;
        m_CloseCode = code;
        if (m_Open && !m_Writing)
            StartClose();
    }

    // Only closes the socket. The pending handshake or read then fails and calls End, which does
    // the reporting. Errors are ignored because the socket may already be closed, as when End
    // calls this again.
    void Drop() {
        error_code ignored;
        beast::get_lowest_layer(m_Ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(m_Ws).socket().close(ignored);
    }

    std::uint16_t ClientCloseCode() const { return m_ClientCloseCode; }

private:
    void Read() {
        m_Ws.async_read(m_Buffer, [self = shared_from_this()](const error_code& ec, std::size_t) {
            if (ec) {
                if (ec == ws::error::closed) {
                    self->m_ClientCloseCode = static_cast<std::uint16_t>(self->m_Ws.reason().code);
                }
                return self->End();
            }
            const auto data = self->m_Buffer.cdata();
            std::vector<std::uint8_t> bytes(asio::buffer_size(data));
            asio::buffer_copy(asio::buffer(bytes), data);
            // Without this the next message would be appended to the old one: 5 bytes followed by
            // 3 would be delivered as 8.
            self->m_Buffer.consume(self->m_Buffer.size());
            self->m_OnMessage(self->m_Id, std::move(bytes));
            // The next read waits for the handler to return, so messages arrive one at a time and
            // in order.
            self->Read();
        });
    }

    void WriteNext() {
        if (m_Queue.empty()) {
            m_Writing = false;
            if (m_Closing)
                StartClose();
            return;
        }
        m_Writing = true;
        // The buffer points into the front element, which must stay until the write completes. A
        // push_back on the deque meanwhile does not move it.
        m_Ws.async_write(asio::buffer(m_Queue.front()),
                         [self = shared_from_this()](const error_code& ec, std::size_t) {
                             if (ec) {
                                 self->m_Writing = false;
                                 return self->Drop();
                             }
                             self->m_Queue.pop_front();
                             self->WriteNext();
                         });
    }

    void StartClose() {
        m_Ws.async_close(ws::close_reason(static_cast<ws::close_code>(m_CloseCode)),
                         [self = shared_from_this()](const error_code& ec) {
                             if (ec)
                                 self->Drop();
                         });
    }

    // Reached from a failed handshake or read; the flag keeps onClose to one call per session.
    void End() {
        if (m_Ended)
            return;
        m_Ended = true;
        m_Open = false;
        Drop();
        m_OnEnd(m_Id, m_ClientCloseCode);
    }

    WsServer::ConnId m_Id;
    ws::stream<beast::tcp_stream> m_Ws;
    beast::flat_buffer m_Buffer;
    std::deque<std::vector<std::uint8_t>> m_Queue;
    std::function<void(WsServer::ConnId, std::vector<std::uint8_t>)> m_OnMessage;
    std::function<void(WsServer::ConnId, std::uint16_t)> m_OnEnd;
    bool m_Open = false;
    bool m_Writing = false;
    bool m_Closing = false;
    bool m_Ended = false;
    std::uint16_t m_CloseCode = 1000;
    std::uint16_t m_ClientCloseCode = 0;
};

}  // namespace

struct WsServer::Impl {
    // Declared first so that it is destroyed last, after the acceptor and sessions whose sockets
    // use it.
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    std::thread thread;
    Events events;
    std::atomic<std::uint16_t> port{0};
    std::atomic<std::uint16_t> lastClientClose{0};
    mutable std::mutex mutex;  // guards sessions (written on the I/O thread, read by Connections)
    std::map<ConnId, std::shared_ptr<Session>> sessions;
    ConnId nextId = 1;

    void Accept() {
        acceptor.async_accept([this](const error_code& ec, tcp::socket socket) {
            if (ec)
                return;  // acceptor closed
            auto session = std::make_shared<Session>(nextId++, std::move(socket));
            {
                std::lock_guard lock(mutex);
                // Listed before the handshake, so Send can already find it. A failed handshake
                // therefore raises onClose with no onOpen before it.
                sessions[session->Id()] = session;
            }
            session->Run(
                [this](ConnId id) {
                    if (events.onOpen)
                        events.onOpen(id);
                },
                [this](ConnId id, std::vector<std::uint8_t> bytes) {
                    if (events.onMessage)
                        events.onMessage(id, std::move(bytes));
                },
                [this](ConnId id, std::uint16_t clientCode) {
                    // Stored before the erase and onClose, so a handler for the close already
                    // reads the new code. Zero leaves the previous one in place.
                    if (clientCode != 0)
                        lastClientClose.store(clientCode);
                    {
                        // The lock ends before onClose, because a handler may call Send or
                        // Connections, which take the same mutex.
                        std::lock_guard lock(mutex);
                        sessions.erase(id);
                    }
                    if (events.onClose)
                        events.onClose(id);
                });
            Accept();
        });
    }

    std::shared_ptr<Session> Find(ConnId id) const {
        std::lock_guard lock(mutex);
        auto it = sessions.find(id);
        return it == sessions.end() ? nullptr : it->second;
    }
};

WsServer::WsServer() : m_Impl(std::make_unique<Impl>()) {}

WsServer::~WsServer() {
    Stop();
}

bool WsServer::Start(std::uint16_t port, Events events) {
    auto& impl = *m_Impl;
    impl.events = std::move(events);
    error_code ec;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    impl.acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        impl.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        impl.acceptor.bind(endpoint, ec);
    if (!ec)
        impl.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        impl.acceptor.close(ec);
        return false;
    }
    // Asks the socket for its port, since a request for 0 is bound to one the system picks.
    impl.port.store(impl.acceptor.local_endpoint().port());
    // Must come before the thread starts: run() returns at once when there is no work.
    impl.Accept();
    impl.thread = std::thread([this] { m_Impl->ioc.run(); });
    return true;
}

void WsServer::Stop() {
    auto& impl = *m_Impl;
    // Makes Stop harmless after a failed Start or an earlier Stop.
    if (!impl.thread.joinable())
        return;
    asio::post(impl.ioc, [&impl] {
        error_code ignored;
        impl.acceptor.close(ignored);
        std::map<ConnId, std::shared_ptr<Session>> sessions;
        {
            std::lock_guard lock(impl.mutex);
            // Works on a copy so the mutex is not held while sockets are closed.
            sessions = impl.sessions;
        }
        for (auto& [id, s] : sessions)
            s->Drop();
    });
    // Give the drops a moment to complete, then stop whatever is left.
    for (int i = 0; i < 100; ++i) {
        {
            std::lock_guard lock(impl.mutex);
            if (impl.sessions.empty())
                break;
        }
        // At most 100 waits of 5 ms, about half a second. Sessions still left after that are
        // cleared below without an onClose.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    impl.ioc.stop();
    impl.thread.join();
    error_code ignored;
    impl.acceptor.close(ignored);
    std::lock_guard lock(impl.mutex);
    impl.sessions.clear();
}

std::uint16_t WsServer::Port() const {
    return m_Impl->port.load();
}

// True means queued, not delivered: Write discards the bytes if the session is closing or has
// ended by then.
bool WsServer::Send(ConnId id, std::vector<std::uint8_t> bytes) {
    auto session = m_Impl->Find(id);
    if (!session)
        return false;
    asio::post(m_Impl->ioc, [session, b = std::move(bytes)]() mutable { session->Write(std::move(b)); });
    return true;
}

void WsServer::Close(ConnId id, std::uint16_t code) {
    if (auto session = m_Impl->Find(id)) {
        asio::post(m_Impl->ioc, [session, code] { session->Close(code); });
    }
}

void WsServer::Drop(ConnId id) {
    if (auto session = m_Impl->Find(id)) {
        asio::post(m_Impl->ioc, [session] { session->Drop(); });
    }
}

std::vector<WsServer::ConnId> WsServer::Connections() const {
    std::lock_guard lock(m_Impl->mutex);
    std::vector<ConnId> ids;
    // Ids count up from 1 and the map is sorted by id, which gives oldest first.
    for (const auto& [id, s] : m_Impl->sessions)
        ids.push_back(id);
    return ids;
}

std::uint16_t WsServer::LastClientCloseCode() const {
    return m_Impl->lastClientClose.load();
}

}  // namespace testserver
