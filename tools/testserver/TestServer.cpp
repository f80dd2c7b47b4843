/*
 * Runs the lobby and battle sides of the loopback server in one process and lets a test watch and
 * disturb them. A message from either side is decoded, recorded, matched against the fault rules
 * and answered from the script or, for battle, first from the room. Battle traffic, key frames and
 * delayed answers run on one io thread, while lobby callbacks and the test's own calls come from
 * elsewhere, so one mutex guards the state they share. Settings made before Start are kept and
 * handed to the room when it is made. Stop has to join the io thread before the battle side is
 * taken down.
 */
#include "TestServer.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "engine/core/Log.h"
#include "platform/sproto/Rpc.h"

#include "BattleServer.h"
#include "Room.h"
#include "Script.h"
#include "WsServer.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"
#include "net/protocol/UdpProtocol.h"
#include "net/protocol/UdpSprotoType.h"

namespace testserver {

namespace asio = boost::asio;
using platform::sproto::SprotoTypeBase;

namespace {

// Not a sproto package: a 0xFF run that claims more bytes than follow.
const std::vector<std::uint8_t> kGarbage = {0xFF, 0x05, 0xDE, 0xAD, 0xBE, 0xEF};

// A reply to a session number the client never used.
constexpr std::int64_t kStrangerSessionOffset = 1'000'000'000;

}  // namespace

// The whole server state behind the public class. Handlers capture its address, so it must outlive
// the io thread; the destructor sees to that through Stop.
struct TestServer::Impl {
    Options options;
    WsServer lobby;
    asio::io_context ioc;  // battle side, delayed answers
    std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work;
    BattleServer battle{ioc};
    std::thread thread;

    // Not recursive: Record, TakeFault, LobbyCaller and PushTargets lock it themselves, so they
    // must be called without it held. Answer therefore takes it in short stretches and lets go
    // before it sends.
    mutable std::mutex mutex;  // guards everything below
    mutable std::condition_variable cv;
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, FaultRule, std::less<>> faults;
    // Replies kept back by Fault::Hold, by message, oldest first (sent by ReleaseHeld).
    std::map<std::string, std::vector<std::function<void()>>, std::less<>> held;
    std::vector<std::string> lobbyRequests, battleRequests;
    // The decoded body of the last request of each message (null for a message without one).
    std::map<std::string, std::shared_ptr<const SprotoTypeBase>, std::less<>> lastBodies;
    std::vector<std::uint32_t> convs;  // battle conversations seen (mirror for other threads)
    Script script;
    // The player each lobby connection logged in as (its login account, World::UidOfAccount).
    std::map<WsServer::ConnId, std::int64_t> lobbyUid;
    std::unique_ptr<Room> room;  // made once the world is read
    ArenaRules arena;
    // Empty leaves the room's own default in force.
    std::optional<std::int64_t> timeLimitFrames;  // a time-mode room's length when set before Start
    std::unique_ptr<asio::steady_timer> frameTimer;
    std::chrono::milliseconds framePeriod{50};

    // Every frame period: one key frame for each started room (io thread).
    void ArmFrameTimer() {
        // Read anew for each round, so a changed period counts from the next arming; a wait
        // already running keeps its length.
        std::chrono::milliseconds period;
        {
            std::lock_guard lock(mutex);
            period = framePeriod;
        }
        frameTimer->expires_after(period);
        frameTimer->async_wait([this](const boost::system::error_code& ec) {
            // A cancelled wait ends the chain, since nothing arms the timer again.
            if (ec)
                return;
            std::vector<std::pair<std::uint32_t, std::shared_ptr<UdpSprotoType::FrameActions>>> frames;
            std::vector<std::pair<std::uint32_t, std::shared_ptr<platform::sproto::SprotoTypeBase>>> timeUps;
            {
                // One lock for both calls, so the time-ups belong to the step just made. Encoding
                // and sending happen after it is released.
                std::lock_guard lock(mutex);
                frames = room->Step();
                timeUps = room->TakeTimeUps();
            }
            // Key frames go out before the time-ups, so a room's last frame is sent ahead of the
            // push that ends it. The empty session marks both as pushes that expect no answer.
            for (const auto& [conv, frame] : frames)
                battle.Send(conv, platform::sproto::EncodeRequest(UdpProtocol::Instance(),
                                                                  UdpProtocol::syncactions::Tag, frame.get(),
                                                                  std::nullopt));
            for (const auto& [conv, body] : timeUps)
                battle.Send(conv,
                            platform::sproto::EncodeRequest(UdpProtocol::Instance(), UdpProtocol::timeup::Tag,
                                                            body.get(), std::nullopt));
            // Armed after the work, so the period runs from here and the time spent on a step adds
            // to the gap between frames.
            ArmFrameTimer();
        });
    }

    // Takes the rule for one request of `name` (counting it down).
    FaultRule TakeFault(std::string_view name) {
        std::lock_guard lock(mutex);
        auto it = faults.find(name);
        if (it == faults.end())
            return {};
        FaultRule rule = it->second;
        // The copy above is what this request gets. A count of 1 serves this request and removes
        // the rule, 3 leaves 2, and a count of 0 or less is not counted down: the rule stays until
        // replaced or cleared.
        if (it->second.count > 0 && --it->second.count == 0)
            faults.erase(it);
        return rule;
    }

    void Record(bool battleSide, std::string_view name, std::shared_ptr<const SprotoTypeBase> body) {
        {
            // The name and the body are stored under one lock, so a waiter that sees the new count
            // also finds the body.
            std::lock_guard lock(mutex);
            (battleSide ? battleRequests : lobbyRequests).emplace_back(name);
            lastBodies[std::string(name)] = std::move(body);
        }
        // Comes before the answer is made, so WaitForRequest can return while the reply is still
        // on its way.
        cv.notify_all();
        if (options.verbose)
            engine::Log::Info(std::string("testserver: ") + (battleSide ? "battle " : "lobby ") +
                              std::string(name));
    }

    // Answers one request through `send`, applying the fault switch of its message.
    // Answers one request through `send` (pushes that follow it through `push`), applying the
    // fault switch of its message. conv: the battle conversation (battle side only).
    template <class Send, class CloseFn, class PushFn>
    void Answer(const platform::sproto::Package& request, bool battleSide, std::uint32_t conv, Send send,
                CloseFn close, PushFn push, std::int64_t caller = 0) {
        const std::string_view name = request.entry->name;
        Record(battleSide, name, request.body);
        FaultRule rule = TakeFault(name);
        // Leaves before the room or the script sees the request: it is recorded, but changes
        // nothing in the game.
        if (rule.fault == Fault::Close)
            return close();
        // The room takes the request whatever other fault is set, so a silent or held answer still
        // moves the room on. Null means the room has no reply to it and the script is asked
        // instead.
        std::shared_ptr<SprotoTypeBase> roomReply;
        if (battleSide) {
            std::lock_guard lock(mutex);
            roomReply = room->OnRequest(conv, name, request.body.get());
        }
        // Room inputs sent without a session end here; the room has already taken them.
        if (!request.entry->HasResponse() || !request.session)
            return;
        const std::int64_t session = *request.session;
        std::shared_ptr<SprotoTypeBase> body;
        std::vector<Push> pushes;
        {
            std::lock_guard lock(mutex);
            // Set under the same lock as the Reply that uses it, because all connections share one
            // world and another request could change the caller in between.
            script.GetWorld().SetCaller(caller);
            body = roomReply ? roomReply : script.Reply(*request.entry, request.body.get(), &pushes);
            // The world file may make a message answer late of its own accord.
            if (const int late = script.GetWorld().ReplyDelayMs(name); rule.fault == Fault::None && late > 0)
                rule = {Fault::Delay, 0, late};
        }
        // Sends the pushes from its destructor. That runs after the return statement in the switch
        // has sent the reply, so the client gets the reply first whichever case is taken. It
        // refers to the list, so clearing it below also stops the pushes.
        struct PushAfter {
            std::vector<Push>& pushes;
            PushFn& push;
            ~PushAfter() {
                for (const auto& p : pushes)
                    push(p);
            }
        } after{pushes, push};
        if (rule.fault != Fault::None)
            pushes.clear();  // a faulty or late answer brings nothing after it
        switch (rule.fault) {
            case Fault::Silent:
                return;
            case Fault::Garbage:
                return send(kGarbage);
            case Fault::ErrorCode:
                // Starts from an empty body, so the client sees the error code without the real
                // answer's data. The script has already run, and what it changed stays changed.
                body = request.entry->response({}, 0);
                body->SetErrno(rule.code);
                return send(platform::sproto::EncodeResponse(session, body.get()));
            case Fault::UnknownSession:
                // Session 7, for example, is answered as 1000000007.
                return send(platform::sproto::EncodeResponse(session + kStrangerSessionOffset, body.get()));
            case Fault::Hold: {
                // Encoded now, so the reply released later shows the state at the time of the
                // request.
                auto bytes = platform::sproto::EncodeResponse(session, body.get());
                std::lock_guard lock(mutex);
                held[std::string(name)].push_back([send, bytes] { send(bytes); });
                return;
            }
            case Fault::Delay: {
                auto bytes = platform::sproto::EncodeResponse(session, body.get());
                auto timer =
                    std::make_shared<asio::steady_timer>(ioc, std::chrono::milliseconds(rule.delayMs));
                // The handler holds the timer itself; without that the last pointer would go at
                // the end of this block and cancel the wait. The answer is sent from the io
                // thread, for lobby requests too.
                timer->async_wait([timer, send, bytes](const boost::system::error_code& ec) {
                    if (!ec)
                        send(bytes);
                });
                return;
            }
            // Close has returned further up, so in practice this is the normal answer.
            case Fault::None:
            case Fault::Close:
                return send(platform::sproto::EncodeResponse(session, body.get()));
        }
    }

    void OnLobbyMessage(WsServer::ConnId id, std::vector<std::uint8_t> bytes) {
        platform::sproto::Package request;
        try {
            request = platform::sproto::Dispatch(Protocol::Instance(), bytes, nullptr);
        } catch (const std::exception& e) {
            // An undecodable package is logged and skipped; the connection stays open.
            engine::Log::Warning(std::string("testserver: lobby package dropped: ") + e.what());
            return;
        }
        if (request.kind != platform::sproto::PackageKind::Request)
            return;
        // LobbyCaller is an argument, so it runs before Answer does: a login names its player even
        // when a fault then spoils the reply.
        Answer(
            request, false, 0, [this, id](std::vector<std::uint8_t> b) { lobby.Send(id, std::move(b)); },
            [this, id] { lobby.Close(id, 1000); },
            [this, id](const Push& p) {
                // Encoded once and sent to all targets.
                const auto encoded =
                    platform::sproto::EncodeRequest(Protocol::Instance(), p.tag, p.body.get(), std::nullopt);
                for (const WsServer::ConnId to : PushTargets(id, p))
                    lobby.Send(to, encoded);
            },
            LobbyCaller(id, request));
    }

    // The player a lobby connection speaks for; a login names it (and brings it online).
    std::int64_t LobbyCaller(WsServer::ConnId id, const platform::sproto::Package& request) {
        // Returns 0 for a connection that has not logged in and for the world's own player;
        // another player gives its uid.
        std::lock_guard lock(mutex);
        World& world = script.GetWorld();
        if (const auto* login = dynamic_cast<const SprotoType::login::request*>(request.body.get())) {
            // On a second login the old player goes offline first. In the other order, logging in
            // again with the same account would leave the player offline.
            if (const auto old = lobbyUid.find(id); old != lobbyUid.end())
                world.SetOnline(old->second, false);
            const std::int64_t guest = world.UidOfAccount(login->account());
            // An account the world gives no uid for (0) plays as the world's own player.
            lobbyUid[id] = guest != 0 ? guest : world.Uid();
            world.SetOnline(lobbyUid[id], true);
        }
        const auto it = lobbyUid.find(id);
        return it != lobbyUid.end() && it->second != world.Uid() ? it->second : 0;
    }

    std::vector<WsServer::ConnId> PushTargets(WsServer::ConnId asker, const Push& p) {
        // The everyone flag comes before toUid, and a toUid of 0 means the asker. A named player
        // gets the push on each connection logged in as it, or on none when it is not there.
        if (p.everyone)
            return lobby.Connections();
        if (p.toUid == 0)
            return {asker};
        std::vector<WsServer::ConnId> to;
        std::lock_guard lock(mutex);
        for (const auto& [conn, uid] : lobbyUid)
            if (uid == p.toUid)
                to.push_back(conn);
        return to;
    }

    void OnLobbyClose(WsServer::ConnId id) {
        std::lock_guard lock(mutex);
        // A connection that closes without having logged in has no entry and changes nobody's
        // state.
        if (const auto it = lobbyUid.find(id); it != lobbyUid.end()) {
            script.GetWorld().SetOnline(it->second, false);
            lobbyUid.erase(it);
        }
    }

    // On the io thread.
    void OnBattleMessage(std::uint32_t conv, std::vector<std::uint8_t> bytes) {
        {
            // Refreshed before decoding, so a conversation counts as seen even if its message
            // turns out unreadable.
            std::lock_guard lock(mutex);
            convs = battle.Conversations();
        }
        platform::sproto::Package request;
        try {
            request = platform::sproto::Dispatch(UdpProtocol::Instance(), bytes, nullptr);
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("testserver: battle package dropped: ") + e.what());
            return;
        }
        if (request.kind != platform::sproto::PackageKind::Request)
            return;
        // Answers are sent from the io thread (delayed ones come back to it through the timer).
        Answer(
            request, true, conv,
            [this, conv](std::vector<std::uint8_t> b) {
                // Posted rather than called, because a held or delayed reply reaches this closure
                // later. The conversation id is captured by value for the same reason.
                asio::post(ioc, [this, conv, b = std::move(b)] { battle.Send(conv, b); });
            },
            [this, conv] {
                {
                    // The room forgets the conversation at once, under the lock that Answer does
                    // not hold here. The battle server forgets it in a later handler, once the
                    // current message has been dealt with.
                    std::lock_guard lock(mutex);
                    room->Forget(conv);
                }
                asio::post(ioc, [this, conv] { battle.Forget(conv); });
            },
            [](const Push&) {});
    }
};

TestServer::TestServer(Options options) : m_Impl(std::make_unique<Impl>()) {
    m_Impl->options = options;
}

TestServer::~TestServer() {
    Stop();
}

void TestServer::SetArena(ArenaRules rules) {
    std::lock_guard lock(m_Impl->mutex);
    // Kept for a Start still to come as well as passed on. The copy must come first, since the
    // rules are moved from afterwards.
    m_Impl->arena = rules;
    if (m_Impl->room)
        m_Impl->room->SetRules(std::move(rules));
}

void TestServer::SetKeyFramePeriod(std::chrono::milliseconds period) {
    std::lock_guard lock(m_Impl->mutex);
    // At least 1 ms: with zero or less the timer would expire at once and frames would follow
    // without a pause.
    m_Impl->framePeriod = std::max(period, std::chrono::milliseconds(1));
}

void TestServer::SetTimeLimitFrames(std::int64_t frames) {
    std::lock_guard lock(m_Impl->mutex);
    m_Impl->timeLimitFrames = frames;
    if (m_Impl->room)
        m_Impl->room->SetTimeLimitFrames(frames);
}

// Loads the world, makes the room, opens the lobby and then the battle port, and starts the io
// thread last. The room comes before the ports because battle messages and the frame timer use it
// without a null check. A world file that fails to load returns false before a port is opened.
bool TestServer::Start() {
    auto& impl = *m_Impl;
    if (!impl.options.worldFile.empty()) {
        std::string why;
        if (!impl.script.GetWorld().Load(impl.options.worldFile, &why)) {
            engine::Log::Error("testserver: " + why);
            return false;
        }
    }
    const World& world = impl.script.GetWorld();
    impl.room = std::make_unique<Room>(world.Uid(), world.Robots(), world.RoomCoin(), impl.arena);
    if (impl.timeLimitFrames)
        impl.room->SetTimeLimitFrames(*impl.timeLimitFrames);
    WsServer::Events events;
    events.onMessage = [&impl](WsServer::ConnId id, std::vector<std::uint8_t> b) {
        impl.OnLobbyMessage(id, std::move(b));
    };
    events.onClose = [&impl](WsServer::ConnId id) { impl.OnLobbyClose(id); };
    if (!impl.lobby.Start(impl.options.lobbyPort, events))
        return false;
    if (!impl.battle.Start(impl.options.battlePort, [&impl](std::uint32_t conv, std::vector<std::uint8_t> m) {
            impl.OnBattleMessage(conv, std::move(m));
        })) {
        // A battle port that cannot start takes the lobby down again, so a failed Start does not
        // leave half a server running.
        impl.lobby.Stop();
        return false;
    }
    // Keeps run() from returning whenever no handler happens to be waiting.
    impl.work =
        std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(impl.ioc.get_executor());
    impl.frameTimer = std::make_unique<asio::steady_timer>(impl.ioc);
    // Posted so that the timer is armed on the io thread, where its later rounds run too.
    asio::post(impl.ioc, [&impl] { impl.ArmFrameTimer(); });
    impl.thread = std::thread([&impl] { impl.ioc.run(); });
    return true;
}

void TestServer::Stop() {
    auto& impl = *m_Impl;
    impl.lobby.Stop();
    // Not joinable means the thread was not started or has been joined already, so a second Stop
    // ends here.
    if (!impl.thread.joinable())
        return;
    impl.work.reset();
    // Handlers still queued are not run, so delayed answers that are not yet due are never sent.
    impl.ioc.stop();
    impl.thread.join();
    impl.battle.Stop();  // the io thread is gone: safe from here
    // Only after the join, because the frame handler arms the timer through this pointer.
    impl.frameTimer.reset();
}

std::uint16_t TestServer::LobbyPort() const {
    return m_Impl->lobby.Port();
}
std::uint16_t TestServer::BattlePort() const {
    return m_Impl->battle.Port();
}

void TestServer::SetFault(std::string_view message, FaultRule rule) {
    std::lock_guard lock(m_Impl->mutex);
    // Replaces an earlier rule for the message, along with what was left of its count.
    m_Impl->faults[std::string(message)] = rule;
}

std::size_t TestServer::ReleaseHeld(std::string_view message) {
    std::vector<std::function<void()>> replies;
    {
        std::lock_guard lock(m_Impl->mutex);
        if (auto it = m_Impl->held.find(message); it != m_Impl->held.end()) {
            // Taken out under the lock and posted after it, so a message held from now on starts a
            // new list.
            replies = std::move(it->second);
            m_Impl->held.erase(it);
        }
    }
    for (auto& reply : replies)
        asio::post(m_Impl->ioc, std::move(reply));
    // Posting moves the functions but not the vector's elements, so the size is still right. It
    // counts replies queued for sending, and is 0 when nothing was held.
    return replies.size();
}

std::string TestServer::WorldSection(const std::string& name) const {
    std::lock_guard lock(m_Impl->mutex);
    return m_Impl->script.GetWorld().SectionJson(name);
}

void TestServer::ClearFaults() {
    std::lock_guard lock(m_Impl->mutex);
    m_Impl->faults.clear();
}

bool TestServer::PushLobby(std::int64_t tag, const SprotoTypeBase* body) {
    return SendLobbyRaw(platform::sproto::EncodeRequest(Protocol::Instance(), tag, body, std::nullopt));
}

bool TestServer::PushBattle(std::int64_t tag, const SprotoTypeBase* body) {
    return SendBattleRaw(platform::sproto::EncodeRequest(UdpProtocol::Instance(), tag, body, std::nullopt));
}

bool TestServer::SendLobbyRaw(std::vector<std::uint8_t> bytes) {
    bool any = false;
    // Send stands before the ||, so the remaining connections are still served after one has
    // succeeded. The result is true when at least one Send reported success.
    for (const auto id : m_Impl->lobby.Connections())
        any = m_Impl->lobby.Send(id, bytes) || any;
    return any;
}

bool TestServer::SendBattleDatagram(std::vector<std::uint8_t> datagram) {
    auto& impl = *m_Impl;
    {
        std::lock_guard lock(impl.mutex);
        // Asks the mirror, because the battle server's own list is read on the io thread. True
        // means the datagram was queued, not that it arrived.
        if (impl.convs.empty())
            return false;
    }
    asio::post(impl.ioc, [&impl, d = std::move(datagram)] {
        // The list is read when the handler runs, so it is the current one, not the mirror checked
        // above.
        for (const auto conv : impl.battle.Conversations())
            impl.battle.SendDatagram(conv, d);
    });
    return true;
}

// Works like SendBattleDatagram, with the same meaning of the result, but goes through the battle
// server's Send, as ordinary replies do.
bool TestServer::SendBattleRaw(std::vector<std::uint8_t> bytes) {
    auto& impl = *m_Impl;
    {
        std::lock_guard lock(impl.mutex);
        if (impl.convs.empty())
            return false;
    }
    asio::post(impl.ioc, [&impl, b = std::move(bytes)] {
        for (const auto conv : impl.battle.Conversations())
            impl.battle.Send(conv, b);
    });
    return true;
}

void TestServer::CloseLobby(std::uint16_t code) {
    for (const auto id : m_Impl->lobby.Connections())
        m_Impl->lobby.Close(id, code);
}

std::vector<std::string> TestServer::LobbyRequests() const {
    std::lock_guard lock(m_Impl->mutex);
    return m_Impl->lobbyRequests;
}

std::vector<std::string> TestServer::BattleRequests() const {
    std::lock_guard lock(m_Impl->mutex);
    return m_Impl->battleRequests;
}

namespace {
// Counts exact matches. It reads the list in place, so the caller must hold the lock.
std::size_t CountOf(const std::vector<std::string>& list, std::string_view name) {
    std::size_t n = 0;
    for (const auto& s : list)
        n += s == name ? 1 : 0;
    return n;
}
}  // namespace

std::size_t TestServer::CountLobby(std::string_view message) const {
    std::lock_guard lock(m_Impl->mutex);
    return CountOf(m_Impl->lobbyRequests, message);
}

std::size_t TestServer::CountBattle(std::string_view message) const {
    std::lock_guard lock(m_Impl->mutex);
    return CountOf(m_Impl->battleRequests, message);
}

// Counts both sides together and from the beginning, not from this call: with two requests already
// recorded, waiting for the next takes a count of 3. It returns at once when the count is already
// reached, and false when the time runs out first.
bool TestServer::WaitForRequest(std::string_view message, std::size_t count,
                                std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_Impl->mutex);
    // The wait gives up the lock while it sleeps, which is what lets Record add the request.
    return m_Impl->cv.wait_for(lock, timeout, [&] {
        return CountOf(m_Impl->lobbyRequests, message) + CountOf(m_Impl->battleRequests, message) >= count;
    });
}

std::shared_ptr<const SprotoTypeBase> TestServer::LastRequest(std::string_view message) const {
    std::lock_guard lock(m_Impl->mutex);
    auto it = m_Impl->lastBodies.find(message);
    // Null stands for a message that has not come as well as for one without a body. The shared
    // pointer keeps the body valid after a newer request replaces it.
    return it == m_Impl->lastBodies.end() ? nullptr : it->second;
}

std::size_t TestServer::LobbyConnections() const {
    return m_Impl->lobby.Connections().size();
}

std::uint32_t TestServer::LastConv() const {
    std::lock_guard lock(m_Impl->mutex);
    // The id last handed out by setkcpconv, whether or not a battle conversation has used it.
    return m_Impl->script.LastConv();
}

std::uint16_t TestServer::LastClientCloseCode() const {
    return m_Impl->lobby.LastClientCloseCode();
}

}  // namespace testserver
