// The loopback game server: the lobby protocol over WebSocket and the battle protocol over KCP on
// UDP, both on 127.0.0.1, playing the server's side by the script in README.md.
//
// Used in-process by the integration tests (Start with port 0 picks free ports; tell the client
// the ports) and by the `testserver` program for local play.
//
// Thread: Start and Stop from the controlling thread; every other member from any thread. The
// server runs on two threads of its own (the WebSocket server's and one for UDP, KCP and delayed
// answers). Lifetime: Stop (or the destructor) ends both sides and joins their threads.
//
// Secrets: the login's access token and the pay token are never logged or kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sproto/SprotoTypeBase.h"

#include "Room.h"

namespace testserver {

// How the server treats a request of a given message (a fault switch).
enum class Fault {
    None,            // answer by the script
    ErrorCode,       // answer with `errno` = code (the response body otherwise empty)
    Silent,          // no answer at all
    Delay,           // answer by the script after delayMs
    Close,           // close the connection (lobby: WebSocket close 1000) instead of answering
    Garbage,         // answer with bytes that are not a sproto package
    UnknownSession,  // answer by the script, but to a session the client never used
    Hold,            // answer by the script, but keep the answer until ReleaseHeld
};

struct FaultRule {
    Fault fault = Fault::None;
    std::int64_t code = 0;  // Fault::ErrorCode
    int delayMs = 0;        // Fault::Delay
    int count = -1;         // how many requests it applies to; -1 = until cleared
};

struct Options {
    std::uint16_t lobbyPort = 8889;   // 0 picks a free port
    std::uint16_t battlePort = 8964;  // 0 picks a free port
    bool verbose = false;             // log every request by name (never its fields)
    std::string worldFile;            // the world to answer from; empty: world.json of the sources
};

class TestServer {
public:
    explicit TestServer(Options options = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // How the battle rooms fight (Room.h), for the rooms entered from now on.
    void SetArena(ArenaRules rules);
    // The wall time between two key frames (50 ms unless set; at least 1 ms), from the next key frame
    // on. Each key frame stands for 50 ms of battle time whatever the period: a shorter one plays a
    // battle faster than real time (a test that needs a long battle), the client catching up on the
    // key frames it receives.
    void SetKeyFramePeriod(std::chrono::milliseconds period);
    // Key frames a time-mode room runs (20 per 1 s of battle time; 2 minutes unless set). A room that
    // is already running ends when it reaches the new length.
    void SetTimeLimitFrames(std::int64_t frames);
    // Binds both ports; false (nothing left running) when one cannot be bound.
    bool Start();
    void Stop();
    std::uint16_t LobbyPort() const;
    std::uint16_t BattlePort() const;

    // Fault switches by message name ("login", "heartbeat", "kcpheartbeat", ...).
    void SetFault(std::string_view message, FaultRule rule);
    void ClearFaults();
    // Sends the answers kept back by Fault::Hold for the message, in arrival order; how many.
    std::size_t ReleaseHeld(std::string_view message);

    // Pushes a server message (its tag and request body, null for none) to every lobby connection
    // / to every battle conversation. False when there is nobody to push to.
    bool PushLobby(std::int64_t tag, const platform::sproto::SprotoTypeBase* body);
    bool PushBattle(std::int64_t tag, const platform::sproto::SprotoTypeBase* body);
    // Raw bytes as one lobby message / one KCP message, to every connection.
    bool SendLobbyRaw(std::vector<std::uint8_t> bytes);
    bool SendBattleRaw(std::vector<std::uint8_t> bytes);
    // One raw UDP datagram to the peer of every battle conversation, outside KCP (a broken peer).
    bool SendBattleDatagram(std::vector<std::uint8_t> datagram);
    // Closes every lobby connection with a close handshake (this status).
    void CloseLobby(std::uint16_t code = 1000);

    // What arrived: request names in arrival order, per side.
    std::vector<std::string> LobbyRequests() const;
    std::vector<std::string> BattleRequests() const;
    std::size_t CountLobby(std::string_view message) const;
    std::size_t CountBattle(std::string_view message) const;
    // Waits (bounded) until `count` requests of the message have arrived on either side.
    bool WaitForRequest(std::string_view message, std::size_t count, std::chrono::milliseconds timeout) const;
    // The decoded body of the last request of a message, on either side (null: none arrived, or
    // the message has no request body). Read it, never change it.
    std::shared_ptr<const platform::sproto::SprotoTypeBase> LastRequest(std::string_view message) const;
    // A top-level section of the world ("player", "mail", ...) as it stands after the requests so
    // far, as JSON text; "null" when the world has no such section.
    std::string WorldSection(const std::string& name) const;
    // Open lobby connections and the last conversation id handed out by setkcpconv (0 = none).
    std::size_t LobbyConnections() const;
    std::uint32_t LastConv() const;
    // The status of the last close frame a client sent (0 = none yet).
    std::uint16_t LastClientCloseCode() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace testserver
