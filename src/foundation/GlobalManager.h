// The client's global state: the game status, the global pair of timer tables and the per-frame step
// that drives a running battle (through the battle's service, BattleService.h).
//
// Thread: main thread only, except GameStatus(), which the socket thread also reads (atomic).
// Lifetime: static state, created on first use and kept for the whole run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/TimerInterval.h"
#include "foundation/TimerOne.h"

class IBattleLoop;

namespace engine {
class Canvas;
struct Vector3;
}  // namespace engine

enum class GameStatus : std::int32_t { None = 0, Login = 1, Loading = 2, Fight = 3 };

class GlobalManager {
public:
    GlobalManager() = delete;

    // None at start; Login after the login reply; Loading on room entry; Fight once the room has
    // loaded; Login again when the room is left. Any thread may read it.
    static ::GameStatus GameStatus();
    // Main thread. Becoming Login stores the parked chat notices (SaveChat) when there are any.
    static void SetGameStatus(::GameStatus status);

    // The global one-shot and repeating tables, created on first access and never cleared. Ticked
    // once per rendered frame with the frame time in ms. References stay valid for the run.
    static ::TimerOne& TimerOne();
    static ::TimerInterval& TimerInterval();

    // The per-frame step, run after the frame's queued network results: while the status is Fight
    // and the battle manager's GameStart is set, creates the battle loop (MainLoopManager, through
    // BattleService) on the first such frame and runs one frame of it on every frame.
    static void Update();

    // The battle loop while it exists, else null. The pointer is valid until DestroyMainLoop().
    static IBattleLoop* MainLoop();
    // Destroys the battle loop (its Destroy(), then drops it); nothing when there is none. Used when
    // the player leaves or abandons a room.
    static void DestroyMainLoop();

    // Moves the private-chat notices parked in GlobalData::ChatCache during a battle into the chat
    // store (through ChatService), oldest first; called first when the player leaves a room.
    static void SaveChat();

    // --- battle rooms (through BattleService) ---

    // Starts entering a battle room of the game type (0 free mode, 1 time mode); the lobby's battle
    // buttons call it.
    static void LoadFightRoom(std::int32_t type);
    // Leaves the battle room by request; `action` is not used. The result screens call it.
    static void LeaveRoom(std::function<void()> action);
    // The map bounds: the bounding box of the edge collider of the scene object "level" (world
    // units, each coordinate rounded to 2 decimals, halves to even, z 0); both stay zero when there is
    // no such object or it has no edge collider.
    static void CheckSceneInfo(engine::Vector3& minpos, engine::Vector3& maxpos);
    // Attempts RandomPos makes before it gives up.
    static constexpr int kRandomPosAttempts = 1000;
    // A point drawn uniformly in the rectangle min..max (x, y; z 0) that has a collider of the layers
    // in masklayer within radius factor: points are drawn until one has, at most kRandomPosAttempts
    // times; none when every attempt missed.
    static std::optional<engine::Vector3> RandomPos(const engine::Vector3& min, const engine::Vector3& max,
                                                    std::uint32_t masklayer, float factor);
    // Red debug lines lasting 1000 s along three edges of the box min..max: from (min.x, min.y) to
    // (min.x, max.y), to (max.x, max.y), to (max.x, min.y).
    static void DrawRects(const engine::Vector3& min, const engine::Vector3& max);

    // --- connection flows (GlobalManagerFlows.cpp) ---

    // Opens the lobby session (counting the connect and installing the lobby time-out handler);
    // `action` runs on the main thread once the session is open.
    static void ConnectTcp(std::function<void()> action);
    // Opens the battle session: setkcpconv over the lobby, then connectkcp over the battle session;
    // `action` runs once the battle session answers. Installs the battle time-out handler.
    static void ConnectKcp(std::function<void()> action);
    // A fresh lobby WebSocket, then a connect with no callback.
    static void ReConnectTcp();
    // Measures the lobby round trip: `action` gets the delay in ms and GlobalData::ServerTime becomes
    // the server's send time plus it. Without a reply nothing happens.
    static void GetNetDelay(std::function<void(std::int32_t)> action);
    // The delay of one measurement (all ms): the round trip less half the server's processing time,
    // halved toward zero and cut to 32 bits.
    static std::int32_t NetDelay(std::int64_t t0, std::int64_t now, std::int64_t recvtime,
                                 std::int64_t sendtime);
    // The resource path of a scene number: FileUtils::ConsistResourcePath of its decimal text.
    static std::string GetSceneName(std::int32_t sceneid);
    // The lobby / battle time-out handlers that ConnectTcp / ConnectKcp install (main thread).
    static void OnTcpOutTime();
    static void OnKcpOutTime();

    // --- failure dialogs, re-login, return to the lobby (GlobalManagerFlows.cpp) ---

    // The network-failure dialog: on the login screen it can only quit, elsewhere it offers re-login.
    static void ShowReLoginTips();
    // A one-button dialog with `str` whose button quits the application.
    static void ShowExitGame(std::string str);
    // Back to the login screen: leaves the battle scene, stops the music, closes both sessions,
    // closes the screens and opens the login screen; once it is up, a running battle (its loop
    // included) is torn down.
    static void ReLogin();
    // Loads the lobby scene "scene/Start", then opens the main screen (`action` runs once it is up).
    static void ShowMain(std::function<void()> action);
    static void ExitGame();

    // The canvas component of the scene object named "Canvas" (the UI root), found on first use and
    // found again whenever the one found before no longer exists; nullptr while there is none. The
    // pointer is valid for the current frame.
    static engine::Canvas* GetUICanvas();
};
