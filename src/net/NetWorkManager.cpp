/*
 * Runs the lobby session over a WebSocket and the battle session over KCP, both served by one
 * socket thread. Callers encode and queue requests through QueueRequest; a pass of the thread
 * advances KCP, sleeps, then sends at most one queued request and dispatches at most one received
 * package per session. The WebSocket reports through events stamped with a connection number, so
 * those of a replaced connection can be told apart. Init creates the socket, Connect opens it and
 * starts the thread, and the battle session makes progress just while that thread runs.
 */
#include "net/NetWorkManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "platform/websocket/WebSocketClient.h"

#include "foundation/GlobalData.h"
#include "foundation/PlatformUtils.h"
#include "net/UdpSocket.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/UdpProtocol.h"
#include "settings/BuildSettings.h"

namespace {

// The sleep sets the pace of both sessions: with one request and one package per session in a
// pass, neither direction exceeds about 50 messages per second.
constexpr auto kPassSleep = std::chrono::milliseconds(20);

std::string DefaultHost() {
    return NetWorkManager::HostForChannel(PlatformUtils::CurrentPlatform());
}

}  // namespace

NetWorkManager& NetWorkManager::GetInstance() {
    // Never destroyed: the socket and I/O threads may still be finishing when the process ends.
    static NetWorkManager* instance = new NetWorkManager();
    return *instance;
}

NetWorkManager::SessionState::SessionState(const char* name, const platform::sproto::ProtocolTable& table,
                                           bool battle)
    : Name(name),
      Battle(battle),
      Rpc(table),
      ReqQueue(std::string(name) + " requests"),
      ResQueue(std::string(name) + " packages", kReceiveQueueCapacity) {}

// The session counter and the time-out action survive a reset, so numbers go on rising and a late
// reply does not match a newer handler. The receive queue is left alone as well; Connect, KcpInit
// and KcpDisConnect clear it.
void NetWorkManager::SessionState::Reset() {
    ConnetFlag.store(false);
    IsHeartBeat.store(false);
    HeartTime.store(kNoStamp);
    ConnectTime.store(kNoStamp);
    {
        std::lock_guard lock(HandleLock);
        HandleList.clear();
    }
    {
        std::lock_guard lock(ReqQueueLock);
        ReqQueue.Clear();
    }
    Rpc.ForgetSessions();
}

std::size_t NetWorkManager::SessionState::HandleCount() const {
    std::lock_guard lock(HandleLock);
    return HandleList.size();
}

// QueueRequest calls this with ReqQueueLock held, so code that holds HandleLock must not take
// ReqQueueLock. Reset takes the two one after the other for that reason to hold.
void NetWorkManager::SessionState::AddHandler(std::int64_t session, MessageHandler handler) {
    std::lock_guard lock(HandleLock);
    HandleList.push_back(HandleData{session, std::move(handler)});
}

// The handler is moved out and its entry erased under the lock, but it runs after the lock is
// released, so it may queue requests of its own. An unknown session gives an empty handler, as
// does a second reply to the same session.
MessageHandler NetWorkManager::SessionState::TakeHandler(std::int64_t session) {
    std::lock_guard lock(HandleLock);
    const auto it = std::find_if(HandleList.begin(), HandleList.end(),
                                 [&](const HandleData& h) { return h.Session == session; });
    if (it == HandleList.end())
        return nullptr;
    MessageHandler handler = std::move(it->Handle);
    HandleList.erase(it);
    return handler;
}

NetWorkManager::NetWorkManager()
    : m_TcpPort(settings::kLobbyPort),
      m_KcpPort(static_cast<std::uint16_t>(settings::kBattlePort)),
      m_Tcp("lobby", Protocol::Instance(), false),
      m_Kcp("battle", UdpProtocol::Instance(), true),
      m_StrHost(DefaultHost()) {
    // Init reads the host and port, so it has to wait until the initialiser list has set them.
    Init();
}

std::string NetWorkManager::HostForChannel(std::string_view channel) {
    return channel == "QB_TENCENT" ? settings::kServerHostTencent : settings::kServerHost;
}

// An existing connection is not touched. The lobby takes the new address at the next Init, which
// builds the URL, and the battle at the next KcpInit.
void NetWorkManager::SetServer(std::string host, int tcpPort, std::uint16_t kcpPort) {
    std::lock_guard lock(m_ConfigLock);
    m_StrHost = std::move(host);
    m_TcpPort = tcpPort;
    m_KcpPort = kcpPort;
}

std::string NetWorkManager::Host() const {
    std::lock_guard lock(m_ConfigLock);
    return m_StrHost;
}

void NetWorkManager::SetClock(std::shared_ptr<const engine::IClock> clock) {
    std::lock_guard lock(m_ConfigLock);
    m_Clock = std::move(clock);
}

std::int64_t NetWorkManager::NowSeconds() const {
    std::shared_ptr<const engine::IClock> clock;
    {
        std::lock_guard lock(m_ConfigLock);
        clock = m_Clock;
    }
    const std::int64_t ms = clock ? clock->MonotonicMs() : engine::Clock::MonotonicMs();
    // Whole seconds make differences coarse: 1999 ms gives 1 and 2000 ms gives 2, so stamps one
    // second apart may be just a millisecond apart.
    return ms / 1000;
}

std::shared_ptr<platform::websocket::WebSocketClient> NetWorkManager::Socket() const {
    std::lock_guard lock(m_SocketLock);
    return m_Socket;
}

void NetWorkManager::Init() {
    if (Socket()) {
        // A second Init: the old socket and its thread go first, nothing else is reset.
        if (m_Tcp.ConnetFlag.load())
            DisConnect();
        StopSocketThread();
    }
    const std::string url = fmt::format("{}://{}:{}", settings::kLobbyScheme, Host(), m_TcpPort);
    // The socket is only built here; it gets its events and starts connecting in Connect.
    auto socket = std::make_shared<platform::websocket::WebSocketClient>(url);
    {
        std::lock_guard lock(m_ConnectionLock);
        m_Connection.fetch_add(1);  // whatever the old socket still raises is ignored
    }
    std::shared_ptr<platform::websocket::WebSocketClient> old;
    {
        std::lock_guard lock(m_SocketLock);
        old = std::exchange(m_Socket, std::move(socket));
    }
    // `old` closes and joins its I/O thread here, outside the lock.
}

// The connection number is captured by value, so an event raised late still carries the number it
// was made for. Capturing `this` is enough because the manager is not destroyed.
platform::websocket::Events NetWorkManager::EventsOf(std::uint64_t connection) {
    platform::websocket::Events events;
    events.onOpen = [this, connection] { OnOpen(connection); };
    events.onMessage = [this, connection](std::vector<std::uint8_t> bytes) {
        OnMessage(connection, std::move(bytes));
    };
    events.onError = [this, connection](const std::string& what) { OnError(connection, what); };
    events.onClose = [this, connection](const platform::websocket::CloseEvent& e) { OnClose(connection, e); };
    return events;
}

void NetWorkManager::Connect() {
    StopSocketThread();
    std::uint64_t connection;
    {
        std::lock_guard lock(m_ConnectionLock);
        // fetch_add returns the old number, so going from 4 to 5 yields 4 and the added 1 gives
        // this connection its 5. The flag changes under the same lock, so OnError and OnClose see
        // number and flag as a pair.
        connection = m_Connection.fetch_add(1) + 1;
        m_Tcp.ConnetFlag.store(true);
        m_Tcp.HeartTime.store(kNoStamp);
        m_Tcp.ResQueue.Clear();  // packages of a retired connection are not decoded on the new one
    }
    if (auto socket = Socket()) {
        // The events are set before connecting starts, so an early open or error is not missed.
        socket->SetEvents(EventsOf(connection));
        socket->ConnectAsync();
    }
    std::lock_guard lock(m_ThreadLock);
    // Read after StopSocketThread raised it, so this thread's number stays current until the next
    // stop. The flag is already on, or the loop would end at its first test.
    const std::uint64_t generation = m_Generation.load();
    m_TcpThread = std::thread([this, generation] { SocketThreadMain(generation); });
}

// Ends the running socket thread: it sees a new generation at its next pass. Joined unless we are
// on that thread (then it leaves its loop once the current pass is done).
void NetWorkManager::StopSocketThread() {
    std::thread old;
    {
        std::lock_guard lock(m_ThreadLock);
        m_Generation.fetch_add(1);
        old = std::move(m_TcpThread);
    }
    if (!old.joinable())
        return;
    if (old.get_id() == std::this_thread::get_id()) {
        old.detach();
    } else {
        // The join can last a whole pass, including its sleep, and that pass may need
        // m_ConnectionLock, m_KcpClientLock or the request queue's lock. A caller must hold none
        // of them.
        old.join();
    }
}

// Reset turns the flag off before the socket is asked to close, so OnClose sees a close the client
// wanted and raises nothing. The socket thread leaves its loop by that same flag and is not joined
// here, which lets the thread itself call this.
void NetWorkManager::DisConnect() {
    KcpDisConnect();
    m_Tcp.Reset();
    if (auto socket = Socket()) {
        const auto state = socket->State();
        if (state == platform::websocket::ReadyState::Open ||
            state == platform::websocket::ReadyState::Connecting) {
            // 1000 is the WebSocket status for a normal closure.
            socket->CloseAsync(1000);
        }
    }
}

void NetWorkManager::Shutdown() {
    DisConnect();
    StopSocketThread();
    if (auto socket = Socket())
        socket->CloseAndWait();
}

void NetWorkManager::KcpInit(std::uint32_t conv) {
    std::unique_ptr<UdpSocket> old;
    auto transport =
        std::make_unique<UdpSocket>([this](std::vector<std::uint8_t> m) { OnKcpMessage(std::move(m)); });
    // The transport is set up before it is swapped in, so the socket thread does not get to see
    // one that Connect has not run on.
    transport->Connect(Host(), m_KcpPort, conv);
    {
        std::lock_guard lock(m_KcpClientLock);
        old = std::exchange(m_KcpClient, std::move(transport));
        m_Kcp.ResQueue.Clear();  // what the old transport delivered belongs to the old battle
    }
    if (old)
        old->Close();
    m_Kcp.HeartTime.store(kNoStamp);
    // The flag goes on after the transport is in place, because the battle steps of a pass start
    // as soon as they see it.
    m_Kcp.ConnetFlag.store(true);
    engine::Log::Info("aaaaaaaaaaaaaa==kcp init");
}

void NetWorkManager::KcpDisConnect() {
    m_Kcp.ConnetFlag.store(false);
    std::unique_ptr<UdpSocket> old;
    {
        std::lock_guard lock(m_KcpClientLock);
        // Ownership is taken under the lock and the close runs outside it, so the socket thread is
        // not held up by the close. With no battle running this is null and the rest just clears
        // state again.
        old = std::move(m_KcpClient);
    }
    if (old)
        old->Close();
    m_Kcp.Reset();
    m_Kcp.ResQueue.Clear();  // no message of this battle reaches the next one
}

bool NetWorkManager::IsConneted() const {
    if (!m_Tcp.ConnetFlag.load())
        return false;
    const auto socket = Socket();
    if (!socket)
        return false;
    // Connecting counts as not connected, so requests made before the socket opens are refused.
    // Closing still counts as connected; a request queued then is dropped later by
    // SendLobbyRequest with a log line.
    const auto state = socket->State();
    return state == platform::websocket::ReadyState::Open ||
           state == platform::websocket::ReadyState::Closing;
}

void NetWorkManager::SetKcpHeartBeat(bool on) {
    // Without a beat stamp the next pass sends a beat at once when switched on. Clearing the wait
    // stamp keeps an old unanswered request from timing out under the new setting.
    m_Kcp.HeartTime.store(kNoStamp);
    m_Kcp.ConnectTime.store(kNoStamp);
    m_Kcp.IsHeartBeat.store(on);
}

void NetWorkManager::AddRequest(std::int64_t tag, Body body, bool addSession, MessageHandler handler) {
    // The request is dropped without a log line and its handler is not called, so a caller cannot
    // count on a callback.
    if (!IsConneted())
        return;
    QueueRequest(m_Tcp, tag, std::move(body), addSession, std::move(handler));
}

void NetWorkManager::KcpSend(std::int64_t tag, Body body, bool addSession, MessageHandler handler) {
    if (!IsKcpConneted())
        return;
    QueueRequest(m_Kcp, tag, std::move(body), addSession, std::move(handler));
}

void NetWorkManager::QueueRequest(SessionState& s, std::int64_t tag, Body body, bool addSession,
                                  MessageHandler handler) {
    // One lock spans encoding, handler registration and the push, so requests enter the queue in
    // session order and the number encoded is the one the handler waits for.
    std::lock_guard lock(s.ReqQueueLock);
    RequestData request;
    try {
        request.Data = s.Rpc.Request(tag, body.get(),
                                     addSession ? std::optional<std::int64_t>(s.Session) : std::nullopt);
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("request {} not sent: {}", tag, e.what()));
        // Nothing has been registered or counted yet, so the next request uses the same session
        // number.
        return;
    }
    if (addSession) {
        std::int64_t none = kNoStamp;
        // Sets the stamp only if none is set, so it marks the earliest wait: requests at seconds
        // 100 and 103 leave it at 100 until a reply clears it.
        s.ConnectTime.compare_exchange_strong(none, NowSeconds());
        if (handler)
            s.AddHandler(s.Session, std::move(handler));
    }
    request.Session = s.Session;
    // The push comes after the handler is registered, so the reply cannot arrive before its
    // handler is in the list.
    s.ReqQueue.Push(std::move(request));
    // The counter also moves for requests sent without a session, so numbers may have gaps from
    // the server's point of view.
    ++s.Session;
}

void NetWorkManager::TcpHeartBeat() {
    // The beat has no body but asks for a session, so it starts the time-out stamp like any other
    // request; an unanswered beat is how a dead connection shows.
    AddRequest<Protocol::heartbeat>(nullptr, true, nullptr);
}

void NetWorkManager::KcpHeartBeat() {
    // A paused game sends no battle beat and so starts no time-out wait for one.
    if (GlobalData::IsPause.load())
        return;
    KcpSend<UdpProtocol::kcpheartbeat>(nullptr, true, nullptr);
}

void NetWorkManager::AddResHandler(std::type_index type, MessageHandler handler) {
    std::lock_guard lock(m_PushHandleLock);
    // emplace would keep an existing entry, so the old handler is erased first. An empty handler
    // therefore just unregisters the type.
    m_PushHandleDict.erase(type);
    if (handler)
        m_PushHandleDict.emplace(type, std::move(handler));
}

void NetWorkManager::SetTcpOutTimeAction(std::function<void()> action) {
    std::lock_guard lock(m_ActionLock);
    m_Tcp.OutTimeAction = std::move(action);
}

void NetWorkManager::SetKcpOutTimeAction(std::function<void()> action) {
    std::lock_guard lock(m_ActionLock);
    m_Kcp.OutTimeAction = std::move(action);
}

std::int64_t NetWorkManager::NextTcpSession() {
    std::lock_guard lock(m_Tcp.ReqQueueLock);
    return m_Tcp.Session;
}

std::int64_t NetWorkManager::NextKcpSession() {
    std::lock_guard lock(m_Kcp.ReqQueueLock);
    return m_Kcp.Session;
}

std::optional<platform::UdpAddress> NetWorkManager::KcpLocalAddress() const {
    std::lock_guard lock(m_KcpClientLock);
    return m_KcpClient ? m_KcpClient->LocalAddress() : std::nullopt;
}

bool NetWorkManager::WaitForPasses(std::uint64_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_PassLock);
    // `count` is compared with the running total of passes, not with passes made since the call.
    // The result is false if the total is not reached in time.
    return m_PassCv.wait_for(lock, timeout, [&] { return m_Passes.load() >= count; });
}

// ---- socket thread ----

void NetWorkManager::SocketThreadMain(std::uint64_t generation) {
    while (m_Tcp.ConnetFlag.load() && m_Generation.load() == generation) {
        // An exception that left the thread function would end the process, so a failed pass is
        // logged and the loop goes on.
        try {
            RunPass();
        } catch (const std::exception& e) {
            engine::Log::Error(fmt::format("socket thread: pass failed: {}", e.what()));
        } catch (...) {
            engine::Log::Error("socket thread: pass failed");
        }
        {
            // The total is raised under the lock so that a waiter between its test and its sleep
            // cannot miss the notification. Failed passes count too.
            std::lock_guard lock(m_PassLock);
            m_Passes.fetch_add(1);
        }
        m_PassCv.notify_all();
    }
}

void NetWorkManager::RunPass() {
    AdvanceKcp();
    std::this_thread::sleep_for(kPassSleep);
    SendStep();
    ReceiveStep();
}

void NetWorkManager::AdvanceKcp() {
    if (!m_Kcp.ConnetFlag.load())
        return;
    // The result is kept until the lock is released, because the time-out action may disconnect,
    // and KcpDisConnect takes m_KcpClientLock.
    bool refused = false;
    {
        std::lock_guard lock(m_KcpClientLock);
        if (m_KcpClient) {
            // Comparing before and after catches the moment of refusal, so a transport that stays
            // refused does not run the action on every pass.
            const bool before = m_KcpClient->Refused();
            m_KcpClient->Update();
            refused = !before && m_KcpClient->Refused();
        }
    }
    // The peer broke the conversation: react as to a time-out, now rather than after OutTime.
    if (refused)
        RunOutTimeAction(m_Kcp);
}

bool NetWorkManager::HasKcpClient() const {
    std::lock_guard lock(m_KcpClientLock);
    return m_KcpClient != nullptr;
}

void NetWorkManager::SendStep() {
    const std::int64_t now = NowSeconds();
    const std::int64_t tcpBeat = m_Tcp.HeartTime.load();
    // A missing stamp sends the first beat at once; afterwards the gap must exceed HeartTime. The
    // beat joins the same queue as other requests, so it may wait some passes behind earlier ones.
    if (m_Tcp.IsHeartBeat.load() && (tcpBeat == kNoStamp || now - tcpBeat > HeartTime)) {
        m_Tcp.HeartTime.store(now);
        TcpHeartBeat();
    }
    SendLobbyRequest();

    if (!m_Kcp.ConnetFlag.load())
        return;
    const std::int64_t kcpBeat = m_Kcp.HeartTime.load();
    // The comparison is strict: after a beat at second 100 the next is due at 121, not at 120.
    if ((kcpBeat == kNoStamp || now - kcpBeat > 20) && m_Kcp.IsHeartBeat.load() && HasKcpClient()) {
        m_Kcp.HeartTime.store(now);
        KcpHeartBeat();  // the stamp moves even while the pause suppresses the beat
    }
    RequestData request;
    // The request leaves the queue before the transport is checked, so it is lost if the transport
    // was closed in the meantime.
    if (m_Kcp.ReqQueue.TryPop(request)) {
        std::lock_guard lock(m_KcpClientLock);
        if (m_KcpClient)
            m_KcpClient->Send(request.Data);
    }
}

// Taking the request and handing it to the socket is one step under the queue's lock, so a
// DisConnect (which empties the queue under that lock before it closes) never makes it fail.
void NetWorkManager::SendLobbyRequest() {
    const auto socket = Socket();
    {
        std::lock_guard lock(m_Tcp.ReqQueueLock);
        RequestData request;
        if (!m_Tcp.ReqQueue.TryPop(request))
            return;
        if (socket && socket->Send(std::move(request.Data)))
            return;
    }
    const auto state = socket ? socket->State() : platform::websocket::ReadyState::Closed;
    bool ended = false;
    {
        // The queue's lock has been released by now, which matters because DisConnect takes it
        // again in Reset.
        std::lock_guard lock(m_ConnectionLock);
        // A session already ended, or a close under way (ours or the server's), reports itself;
        // only a send that fails on a connection nothing else is ending ends the session here.
        const bool closing = socket && (state == platform::websocket::ReadyState::Closing ||
                                        state == platform::websocket::ReadyState::Closed);
        if (m_Tcp.ConnetFlag.load() && !closing) {
            DisConnect();
            ended = true;
        }
    }
    if (!ended) {
        engine::Log::Info("lobby request not sent: the connection is closing");
        return;
    }
    const std::string what = "send failed: the lobby connection is not open";
    engine::Log::Error("Socket was Closed,Error=" + what);
    // Raised with no lock held, so a subscriber may reconnect; Connect takes m_ConnectionLock.
    OnSocketError.Raise(std::any(what));
}

// Runs the session's time-out action once more than `limit` seconds passed since its stamp.
void NetWorkManager::CheckOutTime(SessionState& s, std::int64_t now, std::int64_t limit) {
    const std::int64_t stamp = s.ConnectTime.load();
    // With a limit of 10 and a stamp of 100, second 110 still passes and 111 runs the action.
    if (stamp == kNoStamp || now - stamp <= limit)
        return;
    RunOutTimeAction(s);
}

// Without an action the stamp stays.
void NetWorkManager::RunOutTimeAction(SessionState& s) {
    std::function<void()> action;
    {
        std::lock_guard lock(m_ActionLock);
        // The action is copied and run outside the lock, so it may install another action itself.
        action = s.OutTimeAction;
    }
    if (action) {
        action();
        s.ConnectTime.store(kNoStamp);
    }
}

void NetWorkManager::ReceiveStep() {
    const std::int64_t now = NowSeconds();
    // The lobby gets one second more than the battle. The check comes before the queue is read, so
    // a reply still waiting there does not stop a time-out in this pass.
    if (m_Tcp.ConnetFlag.load())
        CheckOutTime(m_Tcp, now, OutTime + 1);
    ResponseData package;
    if (m_Tcp.ResQueue.TryPop(package))
        Dispatch(m_Tcp, package.Data);

    // The flag is tested here, after the lobby's work, because a time-out action or handler may
    // just have closed the battle.
    if (!m_Kcp.ConnetFlag.load())
        return;
    if (HasKcpClient())
        CheckOutTime(m_Kcp, now, OutTime);
    if (m_Kcp.ResQueue.TryPop(package))
        Dispatch(m_Kcp, package.Data);
}

// A package that does not decode, or a reply to a session nobody waits for, is logged and dropped;
// the thread goes on with the next pass.
void NetWorkManager::Dispatch(SessionState& s, const std::vector<std::uint8_t>& bytes) {
    platform::sproto::Package package;
    try {
        package = s.Rpc.Dispatch(bytes);
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("{} package dropped ({} bytes): {}", s.Name, bytes.size(), e.what()));
        return;
    }
    if (s.Battle)
        s.ConnectTime.store(kNoStamp);  // any battle package, push or reply, clears the stamp
    if (package.kind == platform::sproto::PackageKind::Request) {
        PushPath(package.body);
    } else {
        ReplyPath(s, package.body, package.session.value_or(-1));
    }
}

void NetWorkManager::ReplyPath(SessionState& s, const Body& body, std::int64_t session) {
    if (!s.Battle)
        s.ConnectTime.store(kNoStamp);  // every lobby reply clears the stamp first
    // The handler leaves the list either way: an error reply never reaches it.
    const MessageHandler handler = s.TakeHandler(session);
    if (!body)
        return;
    // A reply with an error code loses its handler without a call; the code goes to OnRequestError
    // instead. Battle codes in IgnoreErrorCodes end silently, with neither log nor event.
    const std::int64_t code = body->Errno();
    if (code != 0) {
        if (s.Battle &&
            std::find(IgnoreErrorCodes.begin(), IgnoreErrorCodes.end(), code) != IgnoreErrorCodes.end())
            return;
        RaiseRequestError(code);
        return;
    }
    if (handler)
        RunHandler(handler, body, s.Battle ? "battle reply handler" : "reply handler");
}

void NetWorkManager::PushPath(const Body& body) {
    if (!body)
        return;
    const std::int64_t code = body->Errno();
    if (code != 0) {
        RaiseRequestError(code);
        return;
    }
    MessageHandler handler;
    {
        std::lock_guard lock(m_PushHandleLock);
        // typeid needs a reference to the object to give the message's actual class; the pointer's
        // own type would match no registered handler.
        const platform::sproto::SprotoTypeBase& message = *body;
        const auto it = m_PushHandleDict.find(std::type_index(typeid(message)));
        if (it != m_PushHandleDict.end())
            handler = it->second;
    }
    // The handler was copied under the lock and runs without it, so it may change the
    // registrations through AddResHandler.
    if (handler)
        RunHandler(handler, body, "push handler");
}

void NetWorkManager::RaiseRequestError(std::int64_t code) {
    engine::Log::Error(fmt::format("error :{}", code));
    OnRequestError.Raise(std::any(code));
}

void NetWorkManager::RunHandler(const MessageHandler& handler, const Body& body, const char* what) {
    // Catching here rather than in the thread loop keeps the rest of the pass alive: when a lobby
    // handler throws, the battle package of that pass is still dispatched.
    try {
        handler(body);
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("socket thread: {} failed: {}", what, e.what()));
    } catch (...) {
        engine::Log::Error(fmt::format("socket thread: {} failed", what));
    }
}

void NetWorkManager::OnKcpMessage(std::vector<std::uint8_t> bytes) {
    // Battle messages count only while the lobby is connected; without it they are dropped, as are
    // empty ones.
    if (bytes.empty() || !IsConneted())
        return;
    m_Kcp.ResQueue.Push(ResponseData{std::move(bytes)});
}

// ---- WebSocket events (its I/O thread) ----

void NetWorkManager::OnOpen(std::uint64_t connection) {
    if (IsRetired(connection))
        return;
    engine::Log::Info("open");
    OnSocketConnet.Raise(std::any());
}

void NetWorkManager::OnMessage(std::uint64_t connection, std::vector<std::uint8_t> bytes) {
    if (IsRetired(connection))
        return;
    m_Tcp.ResQueue.Push(ResponseData{std::move(bytes)});
}

void NetWorkManager::OnError(std::uint64_t connection, const std::string& what) {
    engine::Log::Error("Socket was Closed,Error=" + what);
    {
        std::lock_guard lock(m_ConnectionLock);
        // The test and the disconnect share one lock with Connect, so a late error of an old
        // connection cannot end the one that replaced it.
        if (IsRetired(connection)) {
            engine::Log::Info("the error belongs to a lobby connection already replaced: ignored");
            return;
        }
        if (m_Tcp.ConnetFlag.load())
            DisConnect();
    }
    // The event is raised even if the session had already ended, unlike in OnClose. When this call
    // did the disconnect, the flag is off and a following OnClose stays silent, so the player is
    // told once.
    OnSocketError.Raise(std::any(what));
}

void NetWorkManager::OnClose(std::uint64_t connection, const platform::websocket::CloseEvent& event) {
    engine::Log::Info(fmt::format("Socket was Closed (status {})", event.code));
    // A close the client did not ask for (its flag is still on): end the session and tell the player.
    {
        std::lock_guard lock(m_ConnectionLock);
        if (IsRetired(connection) || !m_Tcp.ConnetFlag.load())
            return;
        DisConnect();
    }
    // Raised after the lock is released, so a subscriber can start a new connection from here.
    OnSocketClose.Raise(std::any());
}
