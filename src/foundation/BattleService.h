// What the layers below the battle use of it: room entry and the leave by request (the lobby's
// battle buttons and the result screens reach them through GlobalManager::LoadFightRoom and
// GlobalManager::LeaveRoom), the battle manager's room flag and local teardown, and the battle's
// per-frame driver that GlobalManager holds while a battle runs.
//
// The battle installs its implementation at start-up (battle/BattleServices.h,
// InstallBattleServices(): FightManager and MainLoopManager); tests of the lower layers install the
// recording double of tests/support/services/RecordingBattle.h. While nothing is installed the
// fallback answers: GameStart() is false, CreateMainLoop() gives a loop that does nothing,
// LeaveRoom(), LoadFightRoom() and LeaveRoomByRequest() do nothing; each logs its first call once.
//
// Thread: main thread only. Lifetime: see ServiceSlot.h; a loop from CreateMainLoop() belongs to
// the caller and may outlive the service's installation.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ServiceSlot.h"

// The battle's per-frame driver (MainLoopManager): made on the first frame of a started battle,
// run once per rendered frame, destroyed when the room is left or abandoned.
class IBattleLoop {
public:
    virtual ~IBattleLoop() = default;
    // One rendered frame of the battle; nothing after Destroy().
    virtual void Update() = 0;
    // Stops the loop and removes its timers; a second call does nothing. Destroying the object
    // without it does the same.
    virtual void Destroy() = 0;
};

class IBattleService {
public:
    virtual ~IBattleService() = default;

    // FightManager.GameStart: set once the room has loaded, cleared when the room is left.
    virtual bool GameStart() const = 0;
    // A new battle driver (MainLoopManager); creating it starts the driver's timers.
    virtual std::unique_ptr<IBattleLoop> CreateMainLoop() = 0;
    // FightManager.LeaveRoom(): tears the battle down locally (flag, timers, ...); sends nothing.
    virtual void LeaveRoom() = 0;
    // GlobalManager.LoadFightRoom: starts entering a room of the game type (0 free mode, 1 time
    // mode): the game status becomes Loading and the loading screen steps the room's loading.
    virtual void LoadFightRoom(std::int32_t type) = 0;
    // GlobalManager.LeaveRoom: leaves the room by request (leavearena), then tears the battle down
    // and shows the lobby; also when the reply is an error or never comes (after a time-out).
    virtual void LeaveRoomByRequest() = 0;

    // The answer while nothing is installed (see above).
    static IBattleService& Fallback();
};

using BattleService = ServiceSlot<IBattleService>;
