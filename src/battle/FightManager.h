// The battle manager: the services the rest of the client uses of the battle (room flag, local
// teardown, the battle's own timer tables).
//
// For now only what exists of the battle: LeaveRoom does the teardown of what is here (the flag and
// the timer tables; the object pools come with the pool manager). The layers below reach it through
// the battle service (battle/BattleServices.h installs it).
//
// Thread: main thread only. Lifetime: one instance, created on first use, lives for the run.
#pragma once

#include <memory>

#include "engine/core/GameObject.h"

#include "foundation/TimerInterval.h"
#include "foundation/TimerOne.h"

class FightManager {
public:
    static FightManager& GetInstance();

    // Set when the room has finished loading, cleared when the room is left. The per-frame step of
    // GlobalManager runs the battle loop only while it is set and the game status is Fight.
    bool GameStart = false;

    // Tears the battle down locally: clears GameStart and both timer tables; sends nothing.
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
};
