// The client's two sessions with the game server and the socket thread that pumps them.
//
// The lobby session is a WebSocket ("ws://host:8889" by default; scheme, host and port are build
// settings) carrying the lobby protocol (table Protocol); the battle session is KCP over UDP to the
// same host (port 8964) carrying the battle protocol (table UdpProtocol), alive from KcpInit to
// KcpDisConnect and pumped by the lobby session's thread. One sproto package travels per WebSocket
// binary message or per KCP message.
//
// Requests are encoded on the caller's thread and queued; the socket thread (a 20 ms loop started
// by Connect) sends at most one request per session per pass, decodes at most one received package
// per session per pass, sends the heartbeats, checks the reply time-outs, matches replies to their
// handlers by session number and hands pushes to the push table. Handlers run on the socket thread
// and must only hand work to the main thread (UserHelper).
//
// Times: heartbeats and time-outs run on whole seconds of a monotonic clock (the engine's clock
// unless SetClock installs another, e.g. an engine::ManualClock in tests). A lobby time-out fires
// when more than OutTime + 1 (11) seconds have passed since the first request with a session was
// queued after the last reply; the battle one after more than OutTime (10) seconds without any
// battle package. A heartbeat goes out at once when switched on and then every HeartTime + 1 s.
//
// Thread: the public operations are for the main thread unless noted; the events run on the socket
// thread or on the WebSocket's I/O thread. Every queue and handler list has a lock of its own; no
// handler, event or action runs while one of them is held. Lifetime: one instance, created by
// GetInstance and never destroyed.
#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <vector>

#include "engine/core/Clock.h"
#include "platform/dispatch/BoundedQueue.h"
#include "platform/sproto/Rpc.h"

#include "net/HandleData.h"
#include "net/MessageHandler.h"
#include "net/NetEvent.h"
#include "net/RequestData.h"
#include "net/ResponseData.h"

namespace platform {
struct UdpAddress;
}  // namespace platform
namespace platform::websocket {
class WebSocketClient;
struct CloseEvent;
struct Events;
}  // namespace platform::websocket
class UdpSocket;

class NetWorkManager {
public:
    using Body = std::shared_ptr<platform::sproto::SprotoTypeBase>;

    static NetWorkManager& GetInstance();

    // Builds the lobby WebSocket for "{scheme}://{host}:{port}". Called once at creation; calling it
    // again (a reconnection after a failure) first disconnects and stops the socket thread, then
    // builds a fresh WebSocket. Queues, handler lists and the push table are kept.
    void Init();

    // Starts the lobby session: flag on, heartbeat stamp cleared, packages of the old connection
    // not yet decoded dropped, asynchronous connect, and a new socket thread. A socket thread still
    // running from an earlier Connect is stopped first.
    void Connect();
    // Ends both sessions: battle session closed, flags and stamps cleared, reply handlers and the
    // lobby send queue emptied (nothing queued before a disconnect is sent after the next Connect),
    // and the WebSocket closed with status 1000. The socket thread leaves its loop at its next pass.
    void DisConnect();

    // Opens the battle session with conversation id conv (a transport still open is closed, and
    // what it delivered but was not yet decoded is dropped).
    void KcpInit(std::uint32_t conv);
    // Ends the battle session: flags and stamps cleared, transport closed and dropped, battle reply
    // handlers, battle send queue and battle receive queue emptied (nothing of one battle reaches
    // the next).
    void KcpDisConnect();

    // True when the WebSocket is open (or closing) and the lobby flag is set. Any thread.
    bool IsConneted() const;
    // The battle flag. Any thread.
    bool IsKcpConneted() const { return m_Kcp.ConnetFlag.load(); }

    void SetTcpHeartBeat(bool on) { m_Tcp.IsHeartBeat.store(on); }
    // Clears the battle heartbeat and time-out stamps, then switches the battle heartbeat.
    void SetKcpHeartBeat(bool on);

    // Queue one request of table entry T (Protocol::login, UdpProtocol::connectkcp, ...) on the
    // lobby / battle session. Dropped silently while that session is down. With addSession the
    // package carries the next session number, arms the reply time-out and, when a handler is
    // given, records it for the reply. Body may be null (a message without request body).
    template <class T>
    void AddRequest(Body body, bool addSession, MessageHandler handler) {
        AddRequest(T::Tag, std::move(body), addSession, std::move(handler));
    }
    template <class T>
    void KcpSend(Body body, bool addSession, MessageHandler handler) {
        KcpSend(T::Tag, std::move(body), addSession, std::move(handler));
    }
    void AddRequest(std::int64_t tag, Body body, bool addSession, MessageHandler handler);
    void KcpSend(std::int64_t tag, Body body, bool addSession, MessageHandler handler);

    // The heartbeats: a request with a session and no handler (the battle one not while paused).
    void TcpHeartBeat();
    void KcpHeartBeat();

    // The push table: replaces the handler of push body type `type`; a null handler removes it.
    void AddResHandler(std::type_index type, MessageHandler handler);
    template <class BodyType>
    void AddResHandler(MessageHandler handler) {
        AddResHandler(std::type_index(typeid(BodyType)), std::move(handler));
    }

    // Run on the socket thread when a reply time-out fires (then the stamp is cleared).
    void SetTcpOutTimeAction(std::function<void()> action);
    void SetKcpOutTimeAction(std::function<void()> action);

    // The battle transport's message callback (socket thread): queues one received battle message.
    void OnKcpMessage(std::vector<std::uint8_t> bytes);

    // Events, each raised only when it has subscribers. Senders: OnSocketConnet an empty std::any;
    // OnSocketClose an empty std::any (a close the client did not ask for); OnSocketError the error
    // text (std::string); OnRequestError the error code (std::int64_t).
    //
    // Each Connect starts a new lobby connection; the open, message, error and close events of a
    // connection that a later Connect (or Init) retired are ignored, so a late close of the old
    // connection cannot end the new session. A send that fails because a close is already under
    // way (the client's own or the server's) raises nothing: that close reports the end.
    //
    // A battle peer that sends a message the receive window can never hold is refused at once:
    // the battle time-out action runs at the next pass instead of after OutTime.
    NetEvent<std::any> OnSocketConnet;
    NetEvent<std::any> OnSocketClose;
    NetEvent<std::any> OnSocketError;
    NetEvent<std::any> OnRequestError;

    // Values that creation gives (read by the socket thread; change them only before Connect).
    int m_TcpPort;
    std::uint16_t m_KcpPort;
    int HeartTime = 20;  // seconds
    int OutTime = 10;    // seconds
    std::vector<std::int64_t> IgnoreErrorCodes{31, 1002, 1003};

    // The game server host of a distribution channel: one build setting for "QB_TENCENT", another
    // for every other channel.
    static std::string HostForChannel(std::string_view channel);

    // Where the sessions go (host, lobby port, battle port): applies from the next Init / KcpInit.
    // The default is the build settings (HostForChannel of the current channel); tests point it at
    // their loopback server.
    void SetServer(std::string host, int tcpPort, std::uint16_t kcpPort);
    std::string Host() const;
    // The clock of heartbeats and time-outs (null: the engine's current clock).
    void SetClock(std::shared_ptr<const engine::IClock> clock);

    // Passes completed by socket threads since creation (any thread), and a bounded wait for the
    // count to reach `count`, for tests that step the clock.
    std::uint64_t PassCount() const { return m_Passes.load(); }
    bool WaitForPasses(std::uint64_t count, std::chrono::milliseconds timeout) const;
    // Ends both sessions and joins the socket thread and the WebSocket's I/O thread (application
    // quit, end of a test). Not from the socket thread or a WebSocket event.
    void Shutdown();

    // Diagnostics for tests (any thread).
    std::int64_t TcpConnectTime() const { return m_Tcp.ConnectTime.load(); }
    std::int64_t KcpConnectTime() const { return m_Kcp.ConnectTime.load(); }
    std::size_t TcpHandleCount() const { return m_Tcp.HandleCount(); }
    std::size_t KcpHandleCount() const { return m_Kcp.HandleCount(); }
    // The next session number of the lobby / battle session.
    std::int64_t NextTcpSession();
    std::int64_t NextKcpSession();
    // The battle transport's local address, none without a transport.
    std::optional<platform::UdpAddress> KcpLocalAddress() const;

    static constexpr std::int64_t kNoStamp = -1;
    // Received packages held per session before the socket thread decodes them (one per pass);
    // more are dropped and counted.
    static constexpr std::size_t kReceiveQueueCapacity = 1024;

private:
    // One session: the lobby's and the battle's have the same parts and differ only in the
    // values below and in which transport they use.
    struct SessionState {
        SessionState(const char* name, const platform::sproto::ProtocolTable& table, bool battle);

        const char* Name;   // "lobby" / "battle", for log lines
        const bool Battle;  // the battle session (time-outs on any package, ignored error codes)
        platform::sproto::RpcClient Rpc;

        std::mutex ReqQueueLock;   // orders encoding, numbering and queueing of requests
        std::int64_t Session = 0;  // the next session number, under ReqQueueLock
        platform::BoundedQueue<RequestData> ReqQueue;
        platform::BoundedQueue<ResponseData> ResQueue;

        std::atomic<bool> ConnetFlag{false};
        std::atomic<bool> IsHeartBeat{false};
        std::atomic<std::int64_t> HeartTime{kNoStamp};
        std::atomic<std::int64_t> ConnectTime{kNoStamp};

        mutable std::mutex HandleLock;
        std::vector<HandleData> HandleList;   // under HandleLock
        std::function<void()> OutTimeAction;  // under the manager's m_ActionLock

        // Flags and stamps cleared, waiting handlers and unsent requests dropped.
        void Reset();
        std::size_t HandleCount() const;
        void AddHandler(std::int64_t session, MessageHandler handler);
        // Removes and returns the handler waiting for session (none when nobody waits).
        MessageHandler TakeHandler(std::int64_t session);
    };

    NetWorkManager();

    std::shared_ptr<platform::websocket::WebSocketClient> Socket() const;
    std::int64_t NowSeconds() const;
    void StopSocketThread();
    void SocketThreadMain(std::uint64_t generation);
    void RunPass();
    void AdvanceKcp();
    void SendStep();
    void ReceiveStep();
    bool HasKcpClient() const;
    void SendLobbyRequest();
    void CheckOutTime(SessionState& s, std::int64_t now, std::int64_t limit);
    void Dispatch(SessionState& s, const std::vector<std::uint8_t>& bytes);
    void ReplyPath(SessionState& s, const Body& body, std::int64_t session);
    void PushPath(const Body& body);
    void RaiseRequestError(std::int64_t code);
    void RunHandler(const MessageHandler& handler, const Body& body, const char* what);
    void QueueRequest(SessionState& s, std::int64_t tag, Body body, bool addSession, MessageHandler handler);

    platform::websocket::Events EventsOf(std::uint64_t connection);
    bool IsRetired(std::uint64_t connection) const { return connection != m_Connection.load(); }
    void RunOutTimeAction(SessionState& s);

    void OnOpen(std::uint64_t connection);
    void OnMessage(std::uint64_t connection, std::vector<std::uint8_t> bytes);
    void OnError(std::uint64_t connection, const std::string& what);
    void OnClose(std::uint64_t connection, const platform::websocket::CloseEvent& event);

    SessionState m_Tcp;  // the lobby session (WebSocket)
    SessionState m_Kcp;  // the battle session (KCP over UDP)

    mutable std::mutex m_ConfigLock;  // guards m_StrHost, m_Clock
    std::string m_StrHost;
    std::shared_ptr<const engine::IClock> m_Clock;

    mutable std::mutex m_SocketLock;  // guards the pointer m_Socket (the client is thread-safe)
    std::shared_ptr<platform::websocket::WebSocketClient> m_Socket;
    // The lobby connection whose events count: a new number for every Connect and Init. The lock
    // makes "is this connection current, and is the session on" one step with ending the session.
    std::mutex m_ConnectionLock;
    std::atomic<std::uint64_t> m_Connection{0};

    // The battle transport; the lock serialises closing it with the pass's use of it.
    mutable std::mutex m_KcpClientLock;
    std::unique_ptr<UdpSocket> m_KcpClient;

    std::mutex m_ThreadLock;  // guards m_TcpThread (Connect, Init, Shutdown)
    std::thread m_TcpThread;
    std::atomic<std::uint64_t> m_Generation{0};

    std::map<std::type_index, MessageHandler> m_PushHandleDict;
    std::mutex m_PushHandleLock;

    std::mutex m_ActionLock;  // guards the two sessions' OutTimeAction

    std::atomic<std::uint64_t> m_Passes{0};
    mutable std::mutex m_PassLock;
    mutable std::condition_variable m_PassCv;
};
