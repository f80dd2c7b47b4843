// The battle manager: one game step per key frame (Update), the battle state of the room
// (FightInfo), the battle's own timer tables and the room's local teardown.
//
// For now the game step runs what exists of the battle, in its order: the attack cooldown, the
// battle timers, the key frame's main client, then the frame is dropped. The traps, joining and
// leaving actors, map resources, item boxes, robots, revivals and the actors' per-step updates take
// their places in Update (marked there) as they come. The layers below reach the manager through
// the battle service (battle/BattleServices.h installs it).
//
// Thread: main thread only. Lifetime: one instance, created on first use, lives for the run.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/GameObject.h"

#include "battle/FightData.h"
#include "foundation/TimerInterval.h"
#include "foundation/TimerOne.h"

class FightManager {
public:
    static FightManager& GetInstance();

    // Set when the room has finished loading, cleared at the time-up and when the room is left. The
    // per-frame step of GlobalManager runs the battle loop only while it is set and the game status
    // is Fight.
    bool GameStart = false;

    // The attack cooldown runs (set by the on-screen attack buttons); DuringTime is the battle time
    // in ms since it began. The game step clears both once 1500 ms have passed.
    bool IsCD = false;
    std::int32_t DuringTime = 0;

    // The main client last named by a key frame (0 before any, and after the room is left), and
    // whether that is this client (it then runs and reports the robots).
    std::int64_t MainClient = 0;
    bool IsMainClient = false;

    // A new battle state for a room being entered: FightInfo becomes a new record (the previous one,
    // if any, is cleared and dropped).
    void InitGameFight();
    // The current battle state; null before the first room entry and after a room is left. Valid
    // until InitGameFight or LeaveRoom.
    FightData* FightInfo() const { return m_FightInfo.get(); }

    // One game step of delta ms: applies SyncData's current key frame (when one is current) and
    // drops it afterwards.
    void Update(std::int32_t delta);
    // A key frame named uid the main client: MainClient = uid; IsMainClient = (uid is the player's).
    void UpdateMainClient(std::int64_t uid);

    // Tears the battle down locally: clears GameStart, both timer tables, the main client, the
    // key-frame queue and the battle state (FightInfo becomes null); sends nothing.
    void LeaveRoom();

    // The battle's own one-shot and repeating tables, created empty on first read; advanced by the
    // battle's game step and cleared by LeaveRoom. References stay valid for the run.
    ::TimerOne& TimerOne();
    ::TimerInterval& TimerInterval();

    // The scene object "DeathLayer" under which pooled objects are parked: found by name when none
    // is cached (or the cached one is gone), created empty when the scene has none. Never null while
    // an engine runs; the pointer is valid until the end of the frame (keep the object, not it).
    engine::GameObject* GetDeathLayer();

private:
    FightManager() = default;

    std::unique_ptr<::TimerOne> m_TimerOne;
    std::unique_ptr<::TimerInterval> m_TimerInterval;
    std::unique_ptr<FightData> m_FightInfo;
};
