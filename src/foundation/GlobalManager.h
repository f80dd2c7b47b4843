// The client's global state: the game status, the global pair of timer tables and the per-frame step
// that drives a running battle.
//
// Thread: main thread only, except GameStatus(), which the socket thread also reads (atomic).
// Lifetime: static state, created on first use and kept for the whole run.
#pragma once

#include <cstdint>

#include "foundation/TimerInterval.h"
#include "foundation/TimerOne.h"

class MainLoopManager;

enum class GameStatus : std::int32_t { None = 0, Login = 1, Loading = 2, Fight = 3 };

class GlobalManager {
public:
    GlobalManager() = delete;

    // None at start; Login after the login reply; Loading on room entry; Fight once the room has
    // loaded; Login again when the room is left. Any thread may read it.
    static ::GameStatus GameStatus();
    static void SetGameStatus(::GameStatus status);

    // The global one-shot and repeating tables, created on first access and never cleared. Ticked
    // once per rendered frame with the frame time in ms. References stay valid for the run.
    static ::TimerOne& TimerOne();
    static ::TimerInterval& TimerInterval();

    // The per-frame step, run after the frame's queued network results: while the status is Fight
    // and the battle manager's GameStart is set, creates the battle loop on the first such frame and
    // runs one frame of it on every frame.
    static void Update();

    // The battle loop while it exists, else null. The pointer is valid until DestroyMainLoop().
    static MainLoopManager* MainLoop();
    // Destroys the battle loop (its Destroy(), then drops it); nothing when there is none. Used when
    // the player leaves or abandons a room.
    static void DestroyMainLoop();
};
