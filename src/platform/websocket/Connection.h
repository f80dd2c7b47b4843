// Inside the WebSocket client only (WebSocketClient.cpp and the two stream files): one connection
// with its own io_context and I/O thread, and the makers of its plain and TLS forms. The Boost
// headers stay behind this header; Boost.Asio and Boost.Beast themselves are compiled once, in
// platform/asio.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/error_code.hpp>

#include "engine/core/Log.h"
#include "platform/websocket/WebSocketClient.h"

namespace platform::websocket {

namespace asio = boost::asio;
using error_code = boost::system::error_code;

// Status codes that a close frame may carry.
inline std::uint16_t WireCloseCode(std::uint16_t code) {
    const bool reserved = code < 1000 || code == 1004 || code == 1005 || code == 1006 || code == 1015 ||
                          (code > 1015 && code < 3000) || code >= 5000;
    return reserved ? 1000 : code;
}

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

// The connection of a ws:// url (WebSocketPlain.cpp) and of a wss:// url (WebSocketTls.cpp).
std::shared_ptr<Connection> MakePlainConnection(Url url, Events events, int timeoutMs);
std::shared_ptr<Connection> MakeTlsConnection(Url url, Events events, int timeoutMs);

}  // namespace platform::websocket
